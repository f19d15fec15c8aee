/*
 * Implements the GUI wait hook: begin hands out one BoxWait per wait, and keepWaiting receives the
 * elapsed time. Below kGraceMs it only sleeps a millisecond. After that the first call builds and
 * shows the modal box, and each call runs events for about ten milliseconds and returns false once
 * Cancel was pressed. The box is destroyed with its BoxWait.
 */
#include "guiwaithook.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>

#include <memory>

namespace {

class BoxWait final : public WaitHook::Wait
{
public:
    explicit BoxWait(QWidget* parent) : m_parent(parent) {}

    bool keepWaiting(std::int64_t elapsedMs) override
    {
        if (elapsedMs < GuiWaitHook::kGraceMs) {
            QThread::msleep(1);
            return true;
        }
        if (!m_box) {
            m_box = std::make_unique<QProgressDialog>(
                QCoreApplication::translate("GuiWaitHook", "Waiting for the drive..."),
                QCoreApplication::translate("GuiWaitHook", "Cancel"), 0, 0, m_parent);
            m_box->setObjectName(QString::fromLatin1(GuiWaitHook::kBoxName));
            m_box->setWindowTitle(QStringLiteral("Varnesk"));
            m_box->setWindowModality(Qt::ApplicationModal);
            m_box->setAutoReset(false);
            m_box->setAutoClose(false);
            m_box->setMinimumDuration(0);
            m_box->show();
        }
        // Run the program's events for a few milliseconds, sleeping when there are none.
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
        return !m_box->wasCanceled();
    }

private:
    // QPointer turns null if the parent window is deleted, so the box then opens without a parent.
    QPointer<QWidget> m_parent;
    std::unique_ptr<QProgressDialog> m_box;
};

} // namespace

std::unique_ptr<WaitHook::Wait> GuiWaitHook::begin()
{
    return std::make_unique<BoxWait>(m_parent);
}
