// A running application as a script's D-Bus step meets it: it owns the bus
// name given on its command line and prints every action it is asked to
// activate, one per line ("action NAME [ARGUMENT]").

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <cstdio>

namespace {

class ApplicationObject final : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.interface() != QLatin1String("org.freedesktop.Application") ||
            message.member() != QLatin1String("ActivateAction")) {
            return false;
        }
        const QList<QVariant> args = message.arguments();
        QString line = QStringLiteral("action ") + args.value(0).toString();
        const QDBusArgument parameters = args.value(1).value<QDBusArgument>();
        QVariantList values;
        parameters >> values;
        for (const QVariant& v : values) {
            line += QLatin1Char(' ') + v.value<QDBusVariant>().variant().toString();
        }
        std::printf("%s\n", line.toUtf8().constData());
        std::fflush(stdout);
        connection.send(message.createReply());
        return true;
    }
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 3) return 2;
    QDBusConnection bus = QDBusConnection::sessionBus();
    ApplicationObject object;
    if (!bus.registerVirtualObject(QString::fromUtf8(argv[2]), &object) ||
        !bus.registerService(QString::fromUtf8(argv[1]))) {
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}
