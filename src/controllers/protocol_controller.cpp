#include "controllers/protocol_controller.h"

#include "app/pending_value.h"
#include "models/protocol_item.h"

#include <QFile>
#include <stdexcept>

ProtocolController::ProtocolController(QString title, QString path, QObject *parent)
    : QObject(parent), m_title(std::move(title)), m_path(std::move(path))
{
}

PendingValue *ProtocolController::load(bool force)
{
    Q_UNUSED(force);
    PendingValue *previous = std::exchange(m_future, PendingValue::track(_load(), this));
    emit futureChanged();
    if (previous)
        previous->deleteLater();
    return m_future;
}

QCoro::Task<QVariantList> ProtocolController::_load() const
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("cannot read %1: %2").arg(m_path, file.errorString()).toStdString());
    QVariantList items;
    for (const ProtocolItem &item : ProtocolItem::listFromJson(file.readAll()))
        items << QVariant::fromValue(item);
    co_return items;
}
