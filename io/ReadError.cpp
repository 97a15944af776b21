#include "io/ReadError.h"

#include <QStringView>

namespace {

// The three texts of one error. A text that names the line of the error holds "%1" for it.
struct Texts
{
    QStringView trace;
    QStringView warning;
    QStringView explanation;
};

Texts textsOf(TableReadError code)
{
    using E = TableReadError;
    switch (code) {
    case E::None:
    case E::Cancelled: // the user's own choice: nothing to report
        return {};
    case E::EmptyFile:
        return { u"Fehler beim Öffnen der Datei", u"Datei nicht vorhanden oder Datei ist leer!",
            u"the file is empty" };
    case E::NoFields:
        return { u"Keine Daten in der Datei Vorhanden", u"Keine Daten in der Datei Vorhanden!",
            u"the file holds no data" };
    case E::NotANumber:
        return { u"String statt Zahl", u"String statt Zahl!",
            u"a field that should hold a number holds text" };
    case E::VaryingColumns:
        return { u"Ungleiche Anzahl von Datenspalten ! ", u"Variierende Anzahl von Spalten\nin Zeile %1!",
            u"line %1 has a different number of fields than the lines before" };
    case E::TooFewRows:
        return { u"Mindestens zwei Zeilen erforderlich !", u"Mindestens zwei Zeilen erforderlich !",
            u"the table needs at least two rows of data" };
    case E::NoAtoms:
        return { u"Keine Atome in der Datei gefunden", u"Keine Atome in der Datei gefunden!",
            u"the file holds no atom records" };
    case E::TooLarge:
        return { u"Datei zu groß", u"Datei zu groß für den Speicher!",
            u"the file is too large for the memory" };
    case E::BadSyntax:
        return { u"Fehlerhafte mmCIF-Datei", u"Fehlerhafte mmCIF-Datei!", u"the mmCIF file is malformed" };
    case E::BadCompression:
        return { u"Komprimierte Datei beschädigt oder unvollständig",
            u"Komprimierte Datei beschädigt oder unvollständig!",
            u"the compressed file is damaged or incomplete" };
    case E::CannotOpen:
        return { u"Fehler beim Öffnen der Datei", u"Fehler beim Öffnen der Datei!",
            u"the file cannot be opened (or is not a regular file)" };
    case E::ReadFailed:
        return { u"Fehler beim Lesen der Datei", u"Fehler beim Lesen der Datei!",
            u"the file cannot be read" };
    }
    return {};
}

QString withLine(QStringView text, int line)
{
    // arg() complains of a text without a place for its argument.
    return text.contains(u"%1") ? text.toString().arg(line) : text.toString();
}

} // namespace

QString ReadError::warning() const
{
    const Texts texts = textsOf(m_code);
    return withLine(texts.warning, m_line);
}

QString ReadError::traceLine() const
{
    const Texts texts = textsOf(m_code);
    return withLine(texts.trace, m_line);
}

QString ReadError::explanation() const
{
    const Texts texts = textsOf(m_code);
    return withLine(texts.explanation, m_line);
}

ReadError readError(const TableReadResult& result)
{
    return ReadError(result.error, result.line);
}
