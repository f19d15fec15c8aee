// The output module: the print and image commands with the QApplication they need, loaded by
// main() only for them so that the tool's other commands never load QtWidgets.
#include "outputmodule.h"
#include "outputcommands.h"

#include "comms/comms.h"
#include "platform/clock.h"
#include "platform/userprompt.h"

#include <QApplication>

#include <memory>

namespace {

// A scope window's size on a usual screen: the graphs' axes and captions are laid out for it.
constexpr int kWindowWidth = 1024;
constexpr int kWindowHeight = 768;

} // namespace

LoadedScope::LoadedScope() : m_doc(std::make_unique<CComms>(nullptr), Clock::system()), m_view(m_doc)
{
    // A hidden widget gets no resize event, so the graphs are placed here.
    m_view.resize(kWindowWidth, kWindowHeight);
    m_view.Layout();
}

bool LoadedScope::load(const QString& path)
{
    if (!m_doc.LoadScope(path))
        return false;
    // As the scope window does once its document has read a file: a scope file brings its
    // saved offsets and scaling, a ".dat" import none.
    m_view.ShowLoadedScope(!m_doc.settingsFile().isEmpty());
    return true;
}

extern "C" Q_DECL_EXPORT int VarneskToolOutputMain(int argc, char** argv)
{
    // Drawing needs no screen; a platform the caller chose (an X display) is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("varnesk-tool"));
    // The document's messages (a file it cannot read) go to standard error.
    HeadlessUserPrompt prompt;
    UserPrompt::install(&prompt);
    const QStringList args = QCoreApplication::arguments();
    const QStringList rest = args.mid(2);
    const int code = args.value(1) == QLatin1String("print") ? RunPrint(rest) : RunImage(rest);
    UserPrompt::install(nullptr);
    return code;
}
