#pragma once

#include "platform/waithook.h"

#include <QPointer>
#include <QWidget>

// The GUI's wait hook: a short wait just passes; after kGraceMs a small modal box
// "Waiting for the drive..." with a Cancel button shows, and the program's events run
// meanwhile, so that its windows keep painting and its timers firing. Input to other
// windows is held back by the box, so a click cannot start other work mid-wait.
class GuiWaitHook : public WaitHook
{
public:
    static constexpr int kGraceMs = 300;
    static constexpr const char* kBoxName = "waitForDriveBox";

    explicit GuiWaitHook(QWidget* parent = nullptr) : m_parent(parent) {}
    // The window the box is centred on.
    void setParent(QWidget* parent) { m_parent = parent; }

    std::unique_ptr<Wait> begin() override;

private:
    QPointer<QWidget> m_parent;
};
