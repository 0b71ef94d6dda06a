#pragma once

// The bodies of the object bus's messages, written down by hand from the protocol for the tests
// that play a peer themselves: a value is the struct (qnibayso) of type, I2, I4, BOOL, text
// bytes, owner and object path; an Invoke's body the struct (iqa(value)ai); an answer of
// CreateInstance, GetObject and Invoke the struct (i(value)); an answer of GetIDsOfNames the
// struct (iai).

#include <QByteArray>
#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QList>
#include <QMetaType>
#include <QString>

namespace hand_wire {

inline const QString com_interface = QStringLiteral("org.lindral.Com");
inline const QString invoke_signature = QStringLiteral("(iqa(qnibayso)ai)");
inline const QString answer_signature = QStringLiteral("(i(qnibayso))");
constexpr quint16 vt_i4 = 3;
constexpr quint16 vt_dispatch = 9;

struct Wire
{
    quint16 vt = 0;
    qint16 i2 = 0;
    qint32 i4 = 0;
    bool boolean = false;
    QByteArray text;
    QString owner;
    QDBusObjectPath path{QStringLiteral("/")};
};

// Member, flags, arguments (the last first), named arguments.
struct Call
{
    qint32 member = 0;
    quint16 flags = 0;
    QList<Wire> args;
    QList<int> named;
};

// The code and the value.
struct Answer
{
    qint32 hr = 0;
    Wire value;
};

// The code and the ids.
struct Ids
{
    qint32 hr = 0;
    QList<int> ids;
};

inline QDBusArgument& operator<<(QDBusArgument& argument, const Wire& wire)
{
    argument.beginStructure();
    argument << wire.vt << wire.i2 << wire.i4 << wire.boolean << wire.text << wire.owner
             << wire.path;
    argument.endStructure();
    return argument;
}

inline const QDBusArgument& operator>>(const QDBusArgument& argument, Wire& wire)
{
    argument.beginStructure();
    argument >> wire.vt >> wire.i2 >> wire.i4 >> wire.boolean >> wire.text >> wire.owner >>
        wire.path;
    argument.endStructure();
    return argument;
}

inline QDBusArgument& operator<<(QDBusArgument& argument, const Call& call)
{
    argument.beginStructure();
    argument << call.member << call.flags << call.args << call.named;
    argument.endStructure();
    return argument;
}

inline const QDBusArgument& operator>>(const QDBusArgument& argument, Call& call)
{
    argument.beginStructure();
    argument >> call.member >> call.flags >> call.args >> call.named;
    argument.endStructure();
    return argument;
}

// The two fields of an answer or of an answer of GetIDsOfNames, one struct.
template <class Field>
QDBusArgument& write_pair(QDBusArgument& argument, qint32 hr, const Field& field)
{
    argument.beginStructure();
    argument << hr << field;
    argument.endStructure();
    return argument;
}

template <class Field>
const QDBusArgument& read_pair(const QDBusArgument& argument, qint32& hr, Field& field)
{
    argument.beginStructure();
    argument >> hr >> field;
    argument.endStructure();
    return argument;
}

inline QDBusArgument& operator<<(QDBusArgument& argument, const Answer& answer)
{
    return write_pair(argument, answer.hr, answer.value);
}

inline const QDBusArgument& operator>>(const QDBusArgument& argument, Answer& answer)
{
    return read_pair(argument, answer.hr, answer.value);
}

inline QDBusArgument& operator<<(QDBusArgument& argument, const Ids& ids)
{
    return write_pair(argument, ids.hr, ids.ids);
}

inline const QDBusArgument& operator>>(const QDBusArgument& argument, Ids& ids)
{
    return read_pair(argument, ids.hr, ids.ids);
}

} // namespace hand_wire

Q_DECLARE_METATYPE(hand_wire::Wire)
Q_DECLARE_METATYPE(hand_wire::Call)
Q_DECLARE_METATYPE(hand_wire::Answer)
Q_DECLARE_METATYPE(hand_wire::Ids)

namespace hand_wire {

// Makes the types known to QtDBus.
inline void register_types()
{
    qDBusRegisterMetaType<Wire>();
    qDBusRegisterMetaType<QList<Wire>>();
    qDBusRegisterMetaType<Call>();
    qDBusRegisterMetaType<Answer>();
    qDBusRegisterMetaType<Ids>();
}

} // namespace hand_wire
