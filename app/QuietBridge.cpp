/*
 * Filters one logging category's warnings by rule, and drops a warning that rule cannot catch by
 * its text, in a chained message handler.
 */
#include "QuietBridge.h"

#include <QLoggingCategory>
#include <QString>
#include <QtGlobal>

namespace pelmora {

namespace {

QtMessageHandler passOn = nullptr;

void DropBridgeKeyTimeouts(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg && message.startsWith(QLatin1String("QSpiApplication::keyEventError")))
        return;
    if (passOn)
        passOn(type, context, message);
}

} // namespace

void QuietScreenReaderBridge()
{
    QLoggingCategory::setFilterRules(QStringLiteral("qt.accessibility.atspi.warning=false"));
    // Call once only: a second call would store DropBridgeKeyTimeouts in passOn, and it would then
    // call itself without end.
    passOn = qInstallMessageHandler(DropBridgeKeyTimeouts);
}

} // namespace pelmora
