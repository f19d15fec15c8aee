// A second language library whose description differs in case and whose version has
// odd blanks: it still qualifies.
#include "app/languagelibrary.h"

#include <QObject>

class TestishLanguage final : public QObject, public ILanguageResources
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID ILanguageResources_iid FILE "testlanguage.json")
    Q_INTERFACES(ILanguageResources)

public:
    QString text(const char*, const char* source) const override
    {
        return QString::fromUtf8(source) == QLatin1String("&File") ? QStringLiteral("&Testfile") : QString();
    }
};

#include "testlanguage.moc"
