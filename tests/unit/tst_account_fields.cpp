// The account screens' field rules: which e-mail addresses, codes, passwords and order numbers
// pass, with the trimming, the Unicode white space and the full-width digits that trip them.
#include "controllers/account_fields.h"

#include <QtTest>

namespace {
const QString kEmoji = QString::fromUtf8("\xF0\x9F\x98\x80"); // one code point, two UTF-16 units
}

class TestAccountFields : public QObject
{
    Q_OBJECT
private slots:
    void email_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("plain") << "user@kivo.test" << true;
        QTest::newRow("plus and dots") << "a.b+c@mail.example.com" << true;
        QTest::newRow("padded") << "  user@kivo.test \t" << true;
        QTest::newRow("padded with ideographic space") << QStringLiteral("\u3000user@kivo.test\u3000") << true;
        QTest::newRow("quoted local part with a space") << "\"a b\"@c.com" << true;
        QTest::newRow("bracketed IPv4") << "a@[1.2.3.4]" << true;
        QTest::newRow("hyphen and digits in labels") << "a@mail-1.x2.io" << true;
        QTest::newRow("upper case") << "A@B.CO" << true;
        QTest::newRow("chinese local part") << QStringLiteral("用戶@kivo.test") << true;
        QTest::newRow("one-letter last label") << "a@b.c" << false;
        QTest::newRow("ideographic space inside") << QStringLiteral("a\u3000b@c.com") << false;
        QTest::newRow("no-break space inside") << QStringLiteral("a\u00A0b@c.com") << false;
        QTest::newRow("ascii space inside") << "a b@c.com" << false;
        QTest::newRow("non-ascii domain") << QStringLiteral("a@例子.com") << false;
        QTest::newRow("digits in last label") << "a@b.c0m" << false;
        QTest::newRow("no domain dot") << "a@localhost" << false;
        QTest::newRow("no at sign") << "kivo.test" << false;
        QTest::newRow("two at signs") << "a@b@c.com" << false;
        QTest::newRow("leading dot") << ".a@c.com" << false;
        QTest::newRow("double dot") << "a..b@c.com" << false;
        QTest::newRow("trailing dot in local part") << "a.@c.com" << false;
        QTest::newRow("empty quotes") << "\"\"@c.com" << false;
        QTest::newRow("bracket in local part") << "a[b]@c.com" << false;
        QTest::newRow("ip without brackets is a domain") << "a@1.2.3.4" << false;
        QTest::newRow("four-digit ip group") << "a@[1.2.3.1234]" << false;
        QTest::newRow("empty label") << "a@b..com" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("blank") << "   " << false;
    }
    void email()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(AccountFields::validateEmail(text), valid ? QString() : AccountFields::kInvalidEmail);
    }

    void code_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("six digits") << "012345" << true;
        QTest::newRow("padded") << " 012345 " << true;
        QTest::newRow("five digits") << "01234" << false;
        QTest::newRow("seven digits") << "0123456" << false;
        QTest::newRow("a letter") << "01234a" << false;
        QTest::newRow("full-width digits") << QStringLiteral("０１２３４５") << false;
        QTest::newRow("arabic-indic digits") << QStringLiteral("٠١٢٣٤٥") << false;
        QTest::newRow("inner space") << "012 345" << false;
        QTest::newRow("empty") << "" << false;
    }
    void code()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(AccountFields::validateCode(text), valid ? QString() : AccountFields::kInvalidCode);
    }

    void password_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("six") << "abcdef" << true;
        QTest::newRow("five") << "abcde" << false;
        QTest::newRow("spaces count, no trimming") << "  ab  " << true;
        QTest::newRow("chinese") << QStringLiteral("密碼密碼密碼") << true;
        // Three code points in six UTF-16 units: the server counts three.
        QTest::newRow("characters outside the basic plane") << (kEmoji + kEmoji + kEmoji) << false;
        QTest::newRow("empty") << "" << false;
    }
    void password()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(AccountFields::validatePassword(text), valid ? QString() : AccountFields::kShortPassword);
    }

    void orderNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("six") << "KV1234" << true;
        QTest::newRow("five after trimming") << "  KV123  " << false;
        QTest::newRow("six after trimming") << "  KV1234  " << true;
        QTest::newRow("empty") << "" << false;
    }
    void orderNumber()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(AccountFields::validateOrderNumber(text), valid ? QString() : AccountFields::kInvalidOrderNumber);
    }
};

QTEST_GUILESS_MAIN(TestAccountFields)
#include "tst_account_fields.moc"
