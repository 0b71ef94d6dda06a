#include "ComWire.h"

#include <QDBusMessage>
#include <QDBusMetaType>
#include <QVariant>

QDBusArgument& operator<<(QDBusArgument& argument, const WireValue& wire)
{
    argument.beginStructure();
    argument << wire.vt << wire.i2 << wire.i4 << wire.boolean << wire.text << wire.owner
             << wire.path;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, WireValue& wire)
{
    argument.beginStructure();
    argument >> wire.vt >> wire.i2 >> wire.i4 >> wire.boolean >> wire.text >> wire.owner >>
        wire.path;
    argument.endStructure();
    return argument;
}

namespace com_wire {

void register_types()
{
    static const bool registered = [] {
        qDBusRegisterMetaType<WireValue>();
        qDBusRegisterMetaType<QList<WireValue>>();
        return true;
    }();
    (void)registered;
}

std::optional<quint64> object_number(const QString& path)
{
    if (!path.startsWith(object_prefix) || path.size() == object_prefix.size() ||
        path.size() > object_prefix.size() + 19)
        return std::nullopt;
    quint64 number = 0;
    for (qsizetype i = object_prefix.size(); i < path.size(); ++i) {
        const QChar c = path.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        number = number * 10 + static_cast<quint64>(c.unicode() - '0');
    }
    return number;
}

bool read_invoke(const QDBusMessage& message, InvokeCall& call)
{
    const QList<QVariant> args = message.arguments();
    if (message.signature() != QLatin1String("iqa") + value_signature + QLatin1String("ai") ||
        args.size() != 4)
        return false;
    call.member = args.at(0).toInt();
    call.flags = static_cast<WORD>(args.at(1).value<ushort>());
    call.arguments = qdbus_cast<QList<WireValue>>(args.at(2));
    call.named = qdbus_cast<QList<int>>(args.at(3));
    return true;
}

bool read_names(const QDBusMessage& message, QStringList& names)
{
    const QList<QVariant> args = message.arguments();
    if (message.signature() != QLatin1String("as") || args.size() != 1)
        return false;
    names = args.at(0).toStringList();
    return true;
}

bool read_result(const QDBusMessage& reply, HRESULT& hr, WireValue& value)
{
    const QList<QVariant> args = reply.arguments();
    if (reply.signature() != QLatin1String("i") + value_signature || args.size() != 2)
        return false;
    hr = args.at(0).toInt();
    value = qdbus_cast<WireValue>(args.at(1));
    return true;
}

bool read_ids(const QDBusMessage& reply, HRESULT& hr, QList<int>& ids)
{
    const QList<QVariant> args = reply.arguments();
    if (reply.signature() != QLatin1String("iai") || args.size() != 2)
        return false;
    hr = args.at(0).toInt();
    ids = qdbus_cast<QList<int>>(args.at(1));
    return true;
}

ValueKind classify(const WireValue& wire, const QString& sender, const QString& self,
                   VARIANT& plain)
{
    plain = VARIANT();
    switch (wire.vt) {
    case VT_EMPTY:
        return ValueKind::plain;
    case VT_I2:
        plain = VARIANT::I2(wire.i2);
        return ValueKind::plain;
    case VT_I4:
        plain = VARIANT::I4(wire.i4);
        return ValueKind::plain;
    case VT_BOOL:
        plain = VARIANT::Bool(wire.boolean);
        return ValueKind::plain;
    case VT_BSTR:
        plain = VARIANT::Bstr(wire.text.toStdString());
        return ValueKind::plain;
    case VT_DISPATCH:
        break;
    default:
        return ValueKind::refused;
    }
    const QString path = wire.path.path();
    if (wire.owner.isEmpty()) {
        // A dispatch holding nothing travels without owner, at the root path.
        return path == QLatin1String("/") ? ValueKind::no_object : ValueKind::refused;
    }
    if (!object_number(path))
        return ValueKind::refused;
    if (!self.isEmpty() && wire.owner == self)
        return ValueKind::own_object;
    if (sender.isEmpty() || wire.owner != sender)
        return ValueKind::refused;
    return ValueKind::sender_object;
}

} // namespace com_wire
