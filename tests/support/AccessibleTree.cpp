// Prints what a screen reader finds of the program with the process id <pid>, read from the
// session's accessibility bus: each object on a line of its own, indented by its depth, as
// "<role>\t<name>\t<showing|hidden>". Answers 1 when the bus or the program's objects are not
// (yet) there. The end-to-end tests check on it what the user sees: texts, not pixels.
//   accessible_tree <pid>
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QList>

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

// Names an object on the accessibility bus: the connection that holds it and its path there.
// GetChildren answers with a list of these.
struct Reference
{
    QString service;
    QDBusObjectPath path;
};

// Reads the members in the order they have on the bus, name before path; a change here needs the
// same change in the writing operator.
const QDBusArgument& operator>>(const QDBusArgument& argument, Reference& reference)
{
    argument.beginStructure();
    argument >> reference.service >> reference.path;
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const Reference& reference)
{
    argument.beginStructure();
    argument << reference.service << reference.path;
    argument.endStructure();
    return argument;
}

} // namespace

// Has to stand at global scope, which is why the unnamed namespace is closed before it and opened
// again after it.
Q_DECLARE_METATYPE(Reference)

namespace {

// The time limit holds for each call, not for the whole walk. The other two bound the walk, so
// that objects which name each other as children cannot keep it going for ever.
constexpr int call_ms = 3000;
constexpr int deepest = 40;
constexpr int most_objects = 20000;
// The "showing" bit of the first word of an object's states.
constexpr unsigned state_showing = 1u << 25;

const QString accessible = QStringLiteral("org.a11y.atspi.Accessible");

// One walker serves all connections of the process, so the object count runs on across their
// trees.
class Walker
{
public:
    explicit Walker(QDBusConnection bus) : bus(std::move(bus)) {}

    // Writes the object's line, then its children's, depth first. False comes back only for a root
    // whose children cannot be read; its line is already out by then. Deeper failures just end
    // that branch.
    bool print(const QString& service, const QString& path, int depth)
    {
        if (depth > deepest || ++objects > most_objects)
            return true;
        const QString role = call_text(service, path, QStringLiteral("GetRoleName"));
        QDBusMessage get = QDBusMessage::createMethodCall(
            service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
            QStringLiteral("Get"));
        get << accessible << QStringLiteral("Name");
        const QDBusMessage named = bus.call(get, QDBus::Block, call_ms);
        QString name;
        // The property arrives wrapped in a D-Bus variant, hence the two steps to its text. A
        // failed call leaves the name empty and the line is still printed.
        if (named.type() == QDBusMessage::ReplyMessage && !named.arguments().isEmpty())
            name = qvariant_cast<QDBusVariant>(named.arguments().constFirst()).variant().toString();
        // A line break in a name would split the object's line in two.
        name.replace(QLatin1Char('\n'), QLatin1Char(' '));
        const QDBusMessage states = bus.call(
            QDBusMessage::createMethodCall(service, path, accessible, QStringLiteral("GetState")),
            QDBus::Block, call_ms);
        bool showing = false;
        if (states.type() == QDBusMessage::ReplyMessage && !states.arguments().isEmpty()) {
            QList<uint> words;
            states.arguments().constFirst().value<QDBusArgument>() >> words;
            // States come as a list of 32-bit words; an empty list counts as hidden.
            showing = !words.isEmpty() && (words.constFirst() & state_showing) != 0;
        }
        std::printf("%s%s\t%s\t%s\n", QString(depth * 2, QLatin1Char(' ')).toUtf8().constData(),
                    role.toUtf8().constData(), name.toUtf8().constData(),
                    showing ? "showing" : "hidden");
        const QDBusMessage children = bus.call(
            QDBusMessage::createMethodCall(service, path, accessible, QStringLiteral("GetChildren")),
            QDBus::Block, call_ms);
        if (children.type() != QDBusMessage::ReplyMessage || children.arguments().isEmpty())
            return depth > 0;
        QList<Reference> list;
        children.arguments().constFirst().value<QDBusArgument>() >> list;
        // An empty service name is taken to mean the parent's connection. The child's result is
        // dropped, so one object that vanishes during the walk does not fail the run.
        for (const Reference& child : std::as_const(list))
            (void)print(child.service.isEmpty() ? service : child.service, child.path.path(),
                        depth + 1);
        return true;
    }

private:
    // An error or a reply without arguments gives an empty text.
    QString call_text(const QString& service, const QString& path, const QString& method)
    {
        const QDBusMessage reply = bus.call(
            QDBusMessage::createMethodCall(service, path, accessible, method), QDBus::Block,
            call_ms);
        return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
                   ? reply.arguments().constFirst().toString()
                   : QString();
    }

    QDBusConnection bus;
    int objects = 0;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // 2 marks a missing argument, apart from the 1 for objects not there yet, on which a caller
    // may try again.
    if (argc < 2)
        return 2;
    const uint pid = static_cast<uint>(std::strtoul(argv[1], nullptr, 10));
    qDBusRegisterMetaType<Reference>();
    qDBusRegisterMetaType<QList<Reference>>();
    // Accessibility has a bus of its own; the session bus only tells its address.
    const QDBusMessage address = QDBusConnection::sessionBus().call(
        QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"),
                                       QStringLiteral("/org/a11y/bus"),
                                       QStringLiteral("org.a11y.Bus"),
                                       QStringLiteral("GetAddress")),
        QDBus::Block, call_ms);
    if (address.type() != QDBusMessage::ReplyMessage || address.arguments().isEmpty())
        return 1;
    const QDBusConnection bus = QDBusConnection::connectToBus(
        address.arguments().constFirst().toString(), QStringLiteral("a11y"));
    if (!bus.isConnected() || !bus.interface())
        return 1;
    const QStringList names = bus.interface()->registeredServiceNames().value();
    Walker walker(bus);
    bool found = false;
    for (const QString& name : names) {
        // Unique names start with a colon. Well-known names are passed over because they belong to
        // a connection already listed by its unique name, whose tree would be printed twice.
        if (!name.startsWith(QLatin1Char(':')))
            continue;
        const QDBusReply<uint> owner = bus.interface()->servicePid(name);
        // A connection may have gone since the names were listed; its invalid answer is skipped.
        if (!owner.isValid() || owner.value() != pid)
            continue;
        // print() stands left of the || so that it runs for each matching connection, even after
        // one was found.
        found = walker.print(name, QStringLiteral("/org/a11y/atspi/accessible/root"), 0) || found;
    }
    std::fflush(stdout);
    return found ? 0 : 1;
}
