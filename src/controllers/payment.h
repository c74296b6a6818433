#pragma once
#include <QString>
#include <QVariantMap>

// The payment of one order as the payment screen receives it, and the texts the screen shows
// for it. Read once from the route arguments; the purchase gate checked the map before the
// screen opened.
struct Payment
{
    QString name;    // what is paid for
    qint64 amount = 0; // cents
    QString channel; // "alipay", "wechatpay", "unionpay" or another value
    QString type;    // "h5" for a payment web page; anything else is paid by scanning a code
    QString outTradeNo;
    QString data;    // the payment address
    QString qrData;  // the text of the code; empty when the server sent none

    static Payment fromArguments(const QVariantMap &args);

    bool isWebPage() const;
    // The line under the code.
    QString caption() const;
    // The button that opens the payment page in the channel's app; empty for a code payment.
    QString appButton() const;
    // What the code holds: qrData, else the payment address.
    QString codeText() const;
};
