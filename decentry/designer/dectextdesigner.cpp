/*
 * Answers Qt Designer's questions about DecText: its name, widget-box group, texts, header to
 * include and the default form XML. It also creates the widgets. Each widget it creates is
 * switched to design time, so Designer can read and write its Text property, which a run-time box
 * refuses.
 */
#include "dectextdesigner.h"

#include "velquist/dectext.h"

#include <QIcon>

DecTextDesignerPlugin::DecTextDesignerPlugin(QObject* parent) : QObject(parent) {}

QString DecTextDesignerPlugin::name() const
{
    return QStringLiteral("DecText");
}

QString DecTextDesignerPlugin::group() const
{
    return QStringLiteral("Velquist");
}

QString DecTextDesignerPlugin::toolTip() const
{
    return QStringLiteral("Decimal entry box");
}

QString DecTextDesignerPlugin::whatsThis() const
{
    return QStringLiteral("Edits a fixed-point decimal number held as a 32-bit integer, with spin buttons.");
}

QString DecTextDesignerPlugin::includeFile() const
{
    return QStringLiteral("velquist/dectext.h");
}

QIcon DecTextDesignerPlugin::icon() const
{
    return QIcon();
}

bool DecTextDesignerPlugin::isContainer() const
{
    return false;
}

QWidget* DecTextDesignerPlugin::createWidget(QWidget* parent)
{
    auto* box = new DecText(parent);
    box->setDesignTime(true);
    return box;
}

bool DecTextDesignerPlugin::isInitialized() const
{
    return m_initialized;
}

// Nothing needs setting up; the flag only lets isInitialized report that Designer has called this.
void DecTextDesignerPlugin::initialize(QDesignerFormEditorInterface*)
{
    m_initialized = true;
}

QString DecTextDesignerPlugin::domXml() const
{
    return QStringLiteral("<ui language=\"c++\"><widget class=\"DecText\" name=\"decText\"/></ui>");
}
