// A small German language library: the menus, pane titles and status texts of the
// main window, so that the language selection rule has a real library to find.
#include "app/languagelibrary.h"

#include <QHash>
#include <QObject>

// The plugin object the program loads. Q_PLUGIN_METADATA ties it to the ILanguageResources
// interface id and to german.json, the metadata the program reads to pick a library. It is both a
// QObject, as a Qt plugin must be, and the interface that LanguageTranslator calls.
class GermanLanguage final : public QObject, public ILanguageResources
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID ILanguageResources_iid FILE "german.json")
    Q_INTERFACES(ILanguageResources)

public:
    // The context is ignored, so a source text gets the same German text wherever it is used. A
    // text missing from the table comes back empty, which means the library has none.
    QString text(const char*, const char* source) const override
    {
        // The table is built on the first call and shared by every later call. Its keys keep the
        // ampersand mnemonics, so "&File" matches but "File" does not.
        static const QHash<QString, QString> texts{
            {QStringLiteral("&File"), QStringLiteral("&Datei")},
            {QStringLiteral("&Settings"), QStringLiteral("&Einstellungen")},
            {QStringLiteral("&View"), QStringLiteral("&Ansicht")},
            {QStringLiteral("&Help"), QStringLiteral("&Hilfe")},
            {QStringLiteral("E&xit"), QStringLiteral("&Beenden")},
            {QStringLiteral("&Communications..."), QStringLiteral("&Kommunikation...")},
            {QStringLiteral("&Start Scope"), QStringLiteral("Aufzeichnung &starten")},
            {QStringLiteral("S&top Scope"), QStringLiteral("Aufzeichnung s&toppen")},
            {QStringLiteral("Themes"), QStringLiteral("Designs")},
            {QStringLiteral("Analog Channels"), QStringLiteral("Analogkan\u00e4le")},
            {QStringLiteral("Digital Channels"), QStringLiteral("Digitalkan\u00e4le")},
            {QStringLiteral("Triggers"), QStringLiteral("Trigger")},
            {QStringLiteral("Timebase & Scaling"), QStringLiteral("Zeitbasis & Skalierung")},
            {QStringLiteral("Cursors"), QStringLiteral("Cursor")},
            {QStringLiteral("Channel Summary"), QStringLiteral("Kanal\u00fcbersicht")},
            {QStringLiteral("Ready"), QStringLiteral("Bereit")},
            {QStringLiteral("&Contents"), QStringLiteral("&Inhalt")},
            {QStringLiteral("&Index"), QStringLiteral("&Index")},
            {QStringLiteral("&Search"), QStringLiteral("&Suchen")},
            {QStringLiteral("&About Varnesk..."), QStringLiteral("\u00dcber &Varnesk...")},
        };
        // For example, "Ready" gives "Bereit", while "Pan", which is not in the table, gives an
        // empty string.
        return texts.value(QString::fromUtf8(source));
    }
};

#include "german.moc"
