#pragma once

#include <QString>
#include <QTranslator>
#include <QtPlugin>

// What a language library offers: the program's texts in its language. Its plugin
// metadata carries the version strings ("FileDescription" "Varnesk Language DLL",
// "FileVersion", "Comments" = the language name) by which the program picks it.
class ILanguageResources
{
public:
    virtual ~ILanguageResources() = default;
    // The text for `source` in `context`; empty when the library has none.
    virtual QString text(const char* context, const char* source) const = 0;
};

#define ILanguageResources_iid "com.dornwick.varnesk.ILanguageResources/1.0"
Q_DECLARE_INTERFACE(ILanguageResources, ILanguageResources_iid)

// Serves the program's translate() calls from a loaded language library.
class LanguageTranslator final : public QTranslator
{
public:
    explicit LanguageTranslator(const ILanguageResources* resources, QObject* parent = nullptr)
        : QTranslator(parent), m_resources(resources)
    {
    }
    QString translate(const char* context, const char* source, const char* = nullptr, int = -1) const override
    {
        return m_resources->text(context, source);
    }
    bool isEmpty() const override { return false; }

private:
    const ILanguageResources* m_resources;
};
