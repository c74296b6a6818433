#pragma once

// A restart budget: how many more automatic restarts a helper process may have.
class Counter
{
public:
    explicit Counter(int initValue = 10) : _initValue(initValue), _value(initValue) {}

    int value() const { return _value; }
    Counter &countdown()
    {
        --_value;
        return *this;
    }
    void reset() { _value = _initValue; }

private:
    int _initValue;
    int _value;
};
