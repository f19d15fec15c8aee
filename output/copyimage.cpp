/*
 * Offers a three-button dialog whose result code picks the analog or digital graph, and copies
 * that graph's picture to the clipboard and to a metafile in the user folder. CopyGraphImage
 * renders the picture once per clipboard form, keeps the EMF bytes for the file, writes the file,
 * then hands all forms to the clipboard and checks that each one is held. Clipboard and file
 * failures are reported to the user separately, and the call succeeds only when both work.
 */
#include "copyimage.h"

#include "graphimage.h"

#include "components/graph/graph.h"
#include "platform/userprompt.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>

#include <array>
#include <utility>

namespace {

// The clipboard's forms of the picture: vectors for office programs and drawing tools, a
// bitmap for everything else, and the metafile itself.
constexpr std::array<std::pair<GraphImageFormat, const char*>, 3> kClipboardForms{
    {{GraphImageFormat::Svg, "image/svg+xml"},
     {GraphImageFormat::Png, "image/png"},
     {GraphImageFormat::Emf, "image/x-emf"}}};

} // namespace

const char* const CCopyImage::kTitle = "Copy  Graph Image to Clipboard";
// The line break is the platform's own.
const char* const CCopyImage::kText =
    "Select graph image to copy to clipboard.\nImage metafile may also be found in user's AppData folder.";

CCopyImage::CCopyImage(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr(kTitle));
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(tr(kText), this);
    text->setObjectName(QStringLiteral("copyImageText"));
    layout->addWidget(text);
    auto* buttons = new QHBoxLayout;
    // Each button ends the dialog with its Choice value as the result; auto-default is off, so
    // only Analog, made default below, answers Enter.
    const auto button = [&](const QString& caption, const char* name, int result) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, result] { done(result); });
        buttons->addWidget(b);
        return b;
    };
    button(tr("Analog"), "analogButton", kAnalog)->setDefault(true);
    button(tr("Digital"), "digitalButton", kDigital);
    button(tr("Cancel"), "cancelButton", kCancelled);
    layout->addLayout(buttons);
}

QString GraphImageFileName(bool digital)
{
    return digital ? QStringLiteral("tdigital.wmf") : QStringLiteral("tanalog.wmf");
}

QString GraphImageDescription(bool digital)
{
    return digital ? QStringLiteral("DigitalGraph Data") : QStringLiteral("AnalogGraph Data");
}

bool CopyGraphImage(const CGraph& graph, bool digital, const QString& userFolder)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();

    const QString description = GraphImageDescription(digital);
    // Owned here until setMimeData hands it to the clipboard, so an early return would not leak
    // it.
    auto data = std::make_unique<QMimeData>();
    QByteArray metafile;
    for (const auto& [format, mime] : kClipboardForms) {
        const QByteArray picture = GraphImage(graph, format, description);
        // Only the EMF bytes go to disk, so the ".wmf" file holds an enhanced metafile.
        if (format == GraphImageFormat::Emf)
            metafile = picture;
        data->setData(QString::fromLatin1(mime), picture);
    }

    // Written whole and then put in place, so a report never inserts half a picture.
    const QString path = QDir(userFolder).filePath(GraphImageFileName(digital));
    QSaveFile file(path);
    // Short-circuits in order: the folder must exist, every byte must be written, and only then
    // does commit replace the old file.
    const bool written = QDir().mkpath(userFolder) && file.open(QIODevice::WriteOnly) &&
                         file.write(metafile) == metafile.size() && file.commit();

    clipboard->setMimeData(data.release());
    const QMimeData* held = clipboard->mimeData();
    bool copied = held != nullptr;
    // Stays true only if all three MIME types are held; a clipboard keeping just PNG fails the
    // check.
    for (const auto& form : kClipboardForms)
        copied = copied && held->hasFormat(QString::fromLatin1(form.second));
    if (!copied)
        UserPrompt::current().message(QString::fromLatin1(kCopyImageFailedText), UserPrompt::Icon::Warning);
    if (!written)
        UserPrompt::current().message(QStringLiteral("Unable to write the graph image to %1.").arg(path),
                                      UserPrompt::Icon::Warning);
    // Both warnings can appear for one call, and either failure makes the result false.
    return copied && written;
}
