#include "controllers/payment.h"

namespace {
const QString kWebPage = QStringLiteral("h5");
const QString kAlipay = QStringLiteral("alipay");
const QString kWechatPay = QStringLiteral("wechatpay");
const QString kUnionPay = QStringLiteral("unionpay");

// Only a text counts: a null or a number sent by the server is no address.
QString textOf(const QVariantMap &args, const QString &key)
{
    const QVariant value = args.value(key);
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}
} // namespace

Payment Payment::fromArguments(const QVariantMap &args)
{
    return Payment{
        .name = textOf(args, QStringLiteral("name")),
        .amount = args.value(QStringLiteral("amount")).toLongLong(),
        .channel = textOf(args, QStringLiteral("paymentChannel")),
        .type = textOf(args, QStringLiteral("paymentType")),
        .outTradeNo = textOf(args, QStringLiteral("outTradeNo")),
        .data = textOf(args, QStringLiteral("data")),
        .qrData = textOf(args, QStringLiteral("qrData")),
    };
}

bool Payment::isWebPage() const
{
    return type == kWebPage;
}

QString Payment::caption() const
{
    if (isWebPage())
        return QStringLiteral("請在瀏覽器或APP中完成支付");
    if (channel == kUnionPay)
        return QStringLiteral("請使用手機PAY、雲閃付或銀行APP掃碼支付");
    if (channel == kAlipay)
        return QStringLiteral("請使用支付寶掃碼支付");
    if (channel == kWechatPay)
        return QStringLiteral("請使用微信掃碼支付");
    return QStringLiteral("請掃碼支付");
}

QString Payment::appButton() const
{
    if (!isWebPage())
        return QString();
    QString app = QStringLiteral("APP");
    if (channel == kWechatPay)
        app = QStringLiteral("微信APP");
    else if (channel == kAlipay)
        app = QStringLiteral("支付寶APP");
    else if (channel == kUnionPay)
        app = QStringLiteral("雲閃付APP");
    return QStringLiteral("使用") + app + QStringLiteral("付款");
}

QString Payment::codeText() const
{
    return qrData.isEmpty() ? data : qrData;
}
