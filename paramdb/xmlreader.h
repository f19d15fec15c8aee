#pragma once

#include <QString>

#include <cstdint>

// A small forward-walking reader over the parameter database's XML document. The document
// and the current position are one state for the whole process: loading a file through
// one reader moves every reader.
class CXMLReader
{
public:
    CXMLReader();
    ~CXMLReader();
    CXMLReader(const CXMLReader&) = delete;
    CXMLReader& operator=(const CXMLReader&) = delete;

    // Replaces the document; on success the document element is current. Failures are not
    // reported: an unreadable or broken file simply yields false and an empty document.
    bool Load(const QString& path);
    // The first child of the document element with this name becomes current.
    bool SelectNode(const QString& name);
    // The current node's name ("#text" for a text node); empty without a current node.
    QString NodeName() const;
    // The named attribute of the current element, empty when missing. On a node that is no
    // element the failure is reported ("XML Error ...") and the result is empty.
    QString Attribute(const QString& name) const;
    // The value of the current node when it is text; empty otherwise.
    QString Text() const;
    QString WideText() const { return Text(); }

    // First child, else next sibling, else the parent's next sibling.
    bool Advance();
    // Next sibling, else the parent's next sibling.
    bool Sibling();
    // As Advance, then also the grandparent's next sibling.
    bool Find();
    // The parent's next sibling.
    bool Climb();

    // Structured moves used by the database operations, so that a read never strays past
    // the element it is reading.
    bool ChildElement(const QString& name);
    bool NextElement(const QString& name);
    bool NextElement(); // any element
    bool Parent();
    bool IsNull() const;
    // The text of the current element's first text child; empty when there is none.
    QString ElementText() const;

    // "XML Error (0x%08lx): %s" through the installed user prompt.
    static void ReportError(std::uint32_t code, const QString& text);
    // The C library's decimal conversion: leading digits count, anything else reads 0.
    static int ToNumber(const QString& text);

private:
    struct Shared;
    static Shared& shared();
};
