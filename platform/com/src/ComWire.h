#pragma once

#include <com/HResult.h>
#include <com/Variant.h>

#include <QByteArray>
#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <optional>

class QDBusMessage;

// One automation value on the wire of the bus protocol (see ComBus.h): the struct (qnibayso) of
// type, I2, I4, BOOL, text bytes, and for a dispatch its owner's unique bus name and object path.
struct WireValue
{
    quint16 vt = VT_EMPTY;
    qint16 i2 = 0;
    qint32 i4 = 0;
    bool boolean = false;
    QByteArray text;
    QString owner;
    QDBusObjectPath path{QStringLiteral("/")};
};
Q_DECLARE_METATYPE(WireValue)

// Every message of the protocol carries its body as one struct: the bus library rewrites the
// message's header for each argument at the top of a body, which costs more than the body.

// The body of an Invoke: the struct (iqa(value)ai) of the member, the flags, the arguments (the
// last first) and the named arguments' ids.
struct WireInvoke
{
    DISPID member = 0;
    WORD flags = 0;
    QList<WireValue> arguments;
    QList<int> named;
};
Q_DECLARE_METATYPE(WireInvoke)

// The answer of CreateInstance, GetObject and Invoke: the struct (i(value)) of the code and the
// value.
struct WireResult
{
    qint32 hr = S_OK;
    WireValue value;
};
Q_DECLARE_METATYPE(WireResult)

// The answer of GetIDsOfNames: the struct (iai) of the code and the ids.
struct WireIds
{
    qint32 hr = S_OK;
    QList<int> ids;
};
Q_DECLARE_METATYPE(WireIds)

QDBusArgument& operator<<(QDBusArgument& argument, const WireValue& wire);
const QDBusArgument& operator>>(const QDBusArgument& argument, WireValue& wire);
QDBusArgument& operator<<(QDBusArgument& argument, const WireInvoke& call);
const QDBusArgument& operator>>(const QDBusArgument& argument, WireInvoke& call);
QDBusArgument& operator<<(QDBusArgument& argument, const WireResult& result);
const QDBusArgument& operator>>(const QDBusArgument& argument, WireResult& result);
QDBusArgument& operator<<(QDBusArgument& argument, const WireIds& ids);
const QDBusArgument& operator>>(const QDBusArgument& argument, WireIds& ids);

// The readers of the protocol's message bodies, as they arrive from another process: each
// takes a body only in the form the protocol sends it, and a value only once it is known to be
// one that a peer sends. None of them needs a connection.
namespace com_wire {

inline const QString invoke_signature = QStringLiteral("(iqa(qnibayso)ai)");
inline const QString result_signature = QStringLiteral("(i(qnibayso))");
inline const QString ids_signature = QStringLiteral("(iai)");
inline const QString object_prefix = QStringLiteral("/org/lindral/com/object/");

// Makes the value types known to QtDBus; once a process, before the first message.
void register_types();

// The number of an object path of the protocol (object_prefix and at most 19 decimal digits);
// none for any other path.
std::optional<quint64> object_number(const QString& path);

using InvokeCall = WireInvoke;
// Invoke((i id, q flags, a(value) args, ai named)). False for another body.
bool read_invoke(const QDBusMessage& message, InvokeCall& call);
// GetIDsOfNames(as). False for another body.
bool read_names(const QDBusMessage& message, QStringList& names);
// The answer ((i hr, value)) of CreateInstance, GetObject and Invoke. False for another body.
bool read_result(const QDBusMessage& reply, HRESULT& hr, WireValue& value);
// The answer ((i hr, ai ids)) of GetIDsOfNames. False for another body.
bool read_ids(const QDBusMessage& reply, HRESULT& hr, QList<int>& ids);

enum class ValueKind {
    plain,         // no object: the value is in `plain`
    no_object,     // a dispatch holding nothing
    own_object,    // an object of the process `self` (the receiver)
    sender_object, // an object of the sender's
    refused,       // no peer of the protocol sends it
};
// What a value that `sender` sent to `self` is, before it becomes anything. Refused: an unknown
// type, a dispatch holding nothing at a path other than the root, an object whose path is not
// an object path of the protocol, or whose owner is neither the receiver nor the sender (a
// process hands on only its own objects, and a third process's name, or a text that is no bus
// name at all, must never become the address of a message).
ValueKind classify(const WireValue& wire, const QString& sender, const QString& self,
                   VARIANT& plain);

} // namespace com_wire
