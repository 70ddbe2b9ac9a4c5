/*
 * Turns an ApplicationCommand into an ActivateAction call on the target's
 * org.freedesktop.Application interface, and reports through `done` whether anyone answered. The
 * command text is parsed by actionOfCommand, and a blank topic becomes the path that
 * objectPathOfBusName derives; the path is checked before anything is sent. Bad input, or a bus
 * that is not connected, reports false at once; otherwise the answer arrives later through a
 * watcher.
 */
#include "platform/dbus/dbus_application_commands.h"

#include <QDBusError>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QRegularExpression>

namespace chronoly {
namespace {

bool validObjectPath(const QString& path) {
    // Accepts "/" alone, or elements of letters, digits and '_' joined by single slashes with no
    // trailing slash, as D-Bus object paths require.
    static const QRegularExpression pattern(QStringLiteral("^/([A-Za-z0-9_]+(/[A-Za-z0-9_]+)*)?$"));
    return pattern.match(path).hasMatch();
}

}  // namespace

std::optional<ActionCall> actionOfCommand(const QString& command) {
    const QString text = command.trimmed();
    if (text.isEmpty()) return std::nullopt;
    const qsizetype open = text.indexOf(QLatin1Char('('));
    if (open < 0) return ActionCall{text, {}};
    if (!text.endsWith(QLatin1Char(')')) || open == 0) return std::nullopt;
    const QString name = text.left(open).trimmed();
    // The argument is everything between the first '(' and the final ')', untrimmed: "open(
    // today)" gives name "open" and argument " today", sent as one string variant.
    const QString argument = text.mid(open + 1, text.size() - open - 2);
    return ActionCall{name, {QVariant::fromValue(QDBusVariant(argument))}};
}

QString objectPathOfBusName(const QString& busName) {
    QString path = QLatin1Char('/') + busName;
    path.replace(QLatin1Char('.'), QLatin1Char('/'));
    path.replace(QLatin1Char('-'), QLatin1Char('_'));
    return path;
}

void DBusApplicationCommands::execute(const ApplicationCommand& command,
                                      std::function<void(bool)> done) {
    const QString service = QString::fromUtf8(command.application).trimmed();
    QString path = QString::fromUtf8(command.topic).trimmed();
    if (path.isEmpty()) path = objectPathOfBusName(service);
    const std::optional<ActionCall> action = actionOfCommand(QString::fromUtf8(command.command));
    if (!connection_) connection_ = QDBusConnection::sessionBus();
    if (!connection_->isConnected() || service.isEmpty() || !validObjectPath(path) || !action) {
        done(false);
        return;
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(service, path, QStringLiteral("org.freedesktop.Application"),
                                       QStringLiteral("ActivateAction"));
    call.setAutoStartService(false);
    // ActivateAction takes the action name, its parameters as variants, and platform data, which
    // is sent here empty.
    call << action->name << QVariant::fromValue(action->parameters) << QVariantMap{};
    // Asynchronous with a short timeout: a partner that never answers
    // holds the script for a moment, never the program.
    auto* watcher =
        new QDBusPendingCallWatcher(connection_->asyncCall(call, kReplyTimeoutMs), &watchers_);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &watchers_,
                     [done = std::move(done)](QDBusPendingCallWatcher* finished) {
                         finished->deleteLater();
                         const QDBusError error = finished->error();
                         // Nobody to talk to: the conversation never opened.
                         const bool nobody =
                             error.type() == QDBusError::ServiceUnknown ||
                             error.type() == QDBusError::Disconnected ||
                             error.name() ==
                                 QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner");
                         // Any other outcome counts as opened, including a reply timeout or an
                         // error the application itself returns.
                         done(!nobody);
                     });
}

}  // namespace chronoly
