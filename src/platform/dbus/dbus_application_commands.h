#pragma once
// Commands to other applications over the D-Bus session bus: the
// application is a bus name, the topic the object path of its
// org.freedesktop.Application (blank: the path the bus name gives by the
// usual rule), and the command one of its actions, "name" or
// "name(argument)". A name that no one owns fails to open; nothing is
// started on the bus's behalf, since the application must already run.

#include <QDBusConnection>
#include <QObject>
#include <optional>

#include "platform/application_commands.h"

namespace chronoly {

struct ActionCall {
    QString name;
    QVariantList parameters;
};

// The action a command text asks for; nullopt when it names none.
std::optional<ActionCall> actionOfCommand(const QString& command);
// "/org/example/App" for "org.example.App"; '-' becomes '_'.
QString objectPathOfBusName(const QString& busName);

class DBusApplicationCommands final : public ApplicationCommands {
public:
    static constexpr int kReplyTimeoutMs = 3000;

    // The session bus, connected to when the first command is sent: most
    // runs send none, and a session without a bus then costs nothing.
    DBusApplicationCommands() = default;
    explicit DBusApplicationCommands(QDBusConnection connection)
        : connection_(std::move(connection)) {}
    void execute(const ApplicationCommand& command, std::function<void(bool)> done) override;

private:
    std::optional<QDBusConnection> connection_;
    QObject watchers_;
};

}  // namespace chronoly
