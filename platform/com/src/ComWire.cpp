/*
 * Turns the protocol's message bodies into Qt value types and back, and decides what a received
 * value is. Each stream operator writes or reads one struct in a fixed field order, and QtDBus
 * reaches them once register_types has run. The read_ functions compare a body's signature with
 * the expected one before they cast, and leave their outputs untouched when it differs. A value
 * read that way is still raw: classify goes by its type, owner and path to tell plain data, an
 * object of either side and a refused value apart.
 */
#include "ComWire.h"

#include <QDBusMessage>
#include <QDBusMetaType>
#include <QVariant>

QDBusArgument& operator<<(QDBusArgument& argument, const WireValue& wire)
{
    argument.beginStructure();
    // The order of the fields is the wire format qnibayso. Both WireValue operators and the
    // signatures that contain it have to change together, or a peer's body no longer matches.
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

QDBusArgument& operator<<(QDBusArgument& argument, const WireInvoke& call)
{
    argument.beginStructure();
    argument << static_cast<qint32>(call.member) << static_cast<quint16>(call.flags)
             << call.arguments << call.named;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, WireInvoke& call)
{
    // Read into locals of exactly the wire types i and q, so that the body is parsed the same
    // whatever integer types DISPID and WORD are.
    qint32 member = 0;
    quint16 flags = 0;
    argument.beginStructure();
    argument >> member >> flags >> call.arguments >> call.named;
    argument.endStructure();
    call.member = member;
    call.flags = flags;
    return argument;
}

namespace {

// An answer's code and what it answers, as one struct.
template <class Field>
QDBusArgument& write_answer(QDBusArgument& argument, qint32 hr, const Field& field)
{
    argument.beginStructure();
    argument << hr << field;
    argument.endStructure();
    return argument;
}

template <class Field>
const QDBusArgument& read_answer(const QDBusArgument& argument, qint32& hr, Field& field)
{
    argument.beginStructure();
    argument >> hr >> field;
    argument.endStructure();
    return argument;
}

} // namespace

QDBusArgument& operator<<(QDBusArgument& argument, const WireResult& result)
{
    return write_answer(argument, result.hr, result.value);
}

const QDBusArgument& operator>>(const QDBusArgument& argument, WireResult& result)
{
    return read_answer(argument, result.hr, result.value);
}

QDBusArgument& operator<<(QDBusArgument& argument, const WireIds& ids)
{
    return write_answer(argument, ids.hr, ids.ids);
}

const QDBusArgument& operator>>(const QDBusArgument& argument, WireIds& ids)
{
    return read_answer(argument, ids.hr, ids.ids);
}

namespace com_wire {

void register_types()
{
    // The initializer runs on the first call alone. WireValue is registered first because the list
    // of values and the structs that hold one build their signatures on it.
    static const bool registered = [] {
        qDBusRegisterMetaType<WireValue>();
        qDBusRegisterMetaType<QList<WireValue>>();
        qDBusRegisterMetaType<WireInvoke>();
        qDBusRegisterMetaType<WireResult>();
        qDBusRegisterMetaType<WireIds>();
        return true;
    }();
    (void)registered;
}

std::optional<quint64> object_number(const QString& path)
{
    // At most 19 digits, so the sum below cannot overflow: 9999999999999999999 is less than
    // 18446744073709551615, the largest quint64. The bare prefix has no number and is turned away.
    // Leading zeros pass, so the endings 007 and 7 both give 7.
    if (!path.startsWith(object_prefix) || path.size() == object_prefix.size() ||
        path.size() > object_prefix.size() + 19)
        return std::nullopt;
    quint64 number = 0;
    for (qsizetype i = object_prefix.size(); i < path.size(); ++i) {
        const QChar c = path.at(i);
        // Compared with the ASCII digits directly, since QChar::isDigit would also accept the
        // digits of other scripts.
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        number = number * 10 + static_cast<quint64>(c.unicode() - '0');
    }
    return number;
}

bool read_invoke(const QDBusMessage& message, InvokeCall& call)
{
    const QList<QVariant> args = message.arguments();
    // The signature is tested before the cast because qdbus_cast reports no error for a body of
    // another shape.
    if (message.signature() != invoke_signature || args.size() != 1)
        return false;
    call = qdbus_cast<WireInvoke>(args.at(0));
    return true;
}

bool read_names(const QDBusMessage& message, QStringList& names)
{
    const QList<QVariant> args = message.arguments();
    // QtDBus delivers an array of strings as a QStringList already, so this body needs no
    // qdbus_cast, unlike the structs.
    if (message.signature() != QLatin1String("as") || args.size() != 1)
        return false;
    names = args.at(0).toStringList();
    return true;
}

bool read_result(const QDBusMessage& reply, HRESULT& hr, WireValue& value)
{
    const QList<QVariant> args = reply.arguments();
    if (reply.signature() != result_signature || args.size() != 1)
        return false;
    const WireResult result = qdbus_cast<WireResult>(args.at(0));
    hr = result.hr;
    value = result.value;
    return true;
}

bool read_ids(const QDBusMessage& reply, HRESULT& hr, QList<int>& ids)
{
    const QList<QVariant> args = reply.arguments();
    if (reply.signature() != ids_signature || args.size() != 1)
        return false;
    const WireIds answer = qdbus_cast<WireIds>(args.at(0));
    hr = answer.hr;
    ids = answer.ids;
    return true;
}

ValueKind classify(const WireValue& wire, const QString& sender, const QString& self,
                   VARIANT& plain)
{
    // Reset first, so that for an object or a refused value the caller finds an empty VARIANT and
    // not an earlier value.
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
    // Asked before the sender, so an object in a message that a process sends to itself counts as
    // its own. With self :1.9 and sender :1.5, owner :1.9 gives own_object, :1.5 gives
    // sender_object and :1.7 is refused.
    if (!self.isEmpty() && wire.owner == self)
        return ValueKind::own_object;
    // Without a sender name there is nothing to compare the owner with, so the object is refused.
    if (sender.isEmpty() || wire.owner != sender)
        return ValueKind::refused;
    return ValueKind::sender_object;
}

} // namespace com_wire
