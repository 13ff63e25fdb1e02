/*
 * Receives the messages sent to the hidden controller window and hands them to the application. A
 * copy-data block of kind 1 only stores a system name. A later switch message uses that stored
 * name with the port from wParam, so a sender has to deliver the name before the switch.
 */
#include "console/gwcontroller.h"

#include "console/consoleapp.h"

CGWController::CGWController(ConsoleApp& app)
    : m_app(app), m_channel([this](const platform::WindowMessage& m) { return handle(m); })
{}

bool CGWController::create()
{
    return m_channel.open(QString::fromLatin1(ConsoleApp::kControllerTitle));
}

qint64 CGWController::handle(const platform::WindowMessage& message)
{
    switch (message.message) {
    case platform::kWmCopyData:
        // Any other block returns 0 and leaves the stored name as it was.
        if (!message.hasCopyData || message.copyDataKind != 1)
            return 0;
        // The name ends at its first zero byte, or with the block.
        m_pendingSystemName = QString::fromUtf8(
            message.copyData.first(message.copyData.contains('\0') ? message.copyData.indexOf('\0')
                                                                   : message.copyData.size()));
        qCInfo(lcConsole) << "pending system" << m_pendingSystemName;
        return 1;
    case UM_CLOSE_CONSOLE:
        qCInfo(lcConsole) << "close requested";
        m_app.closeConsole();
        return 0;
    case UM_SWITCH_SYSTEM:
        // A port travels in 32 bits; anything wider is no port.
        if (message.wParam > 0xFFFFFFFFull)
            return 0;
        m_app.switchSystem(m_pendingSystemName, int(quint32(message.wParam)));
        return 0;
    case UM_ACTIVATE_CONSOLE:
        qCInfo(lcConsole) << "activate requested";
        m_app.activateConsole();
        return 0;
    default:
        return 0;
    }
}
