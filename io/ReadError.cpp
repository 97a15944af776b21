/*
 * Turns the error code and place of a failed read into words: a German warning, a German trace
 * line and an English explanation. A single table holds the fixed texts for each code, and the
 * line number is put in where a text has a mark for it. The explanation prefers a sentence built
 * from the column, label and field of the error, and falls back to the table when these are not
 * known. That detail has to be set on the object before the explanation is asked for, as the
 * conversion from a read result does.
 */
#include "io/ReadError.h"

#include <QStringView>

namespace {

// The three texts of one error. A text that names the line of the error holds "%1" for it.
struct Texts
{
    // The views own nothing: they point at string literals, which live as long as the program, so
    // a Texts can be returned and copied freely.
    QStringView trace;
    QStringView warning;
    QStringView explanation;
};

Texts textsOf(TableReadError code)
{
    using E = TableReadError;
    // There is no default label, so a compiler can warn when a new enumerator has no texts here.
    switch (code) {
    case E::None:
    case E::Cancelled: // the user's own choice: nothing to report
        // Empty views hold no "%1", so withLine() turns them into empty strings.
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
    case E::OpenQuote:
        return { u"Anführungszeichen nicht geschlossen", u"Anführungszeichen in Zeile %1\nnicht geschlossen!",
            u"line %1 opens a quote that is never closed" };
    case E::ReadFailed:
        return { u"Fehler beim Lesen der Datei", u"Fehler beim Lesen der Datei!",
            u"the file cannot be read" };
    case E::FileChanged:
        return { u"Datei während des Lesens verändert",
            u"Die Datei wurde während des Lesens verändert!\nBitte erneut laden, wenn sie fertig ist.",
            u"the file changed while it was read (cut short, grown or rewritten); load it again once it is "
            u"complete" };
    case E::UnknownEncoding:
        return { u"Zeichenkodierung UTF-32 wird nicht unterstützt",
            u"Zeichenkodierung UTF-32 wird nicht unterstützt!",
            u"the file is encoded in UTF-32, which is not read (save it as UTF-8 or UTF-16)" };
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
    // No trace text in the table holds "%1", so the line number reaches the warning and the
    // explanation but not the trace line.
    return withLine(texts.trace, m_line);
}

QString ReadError::place() const
{
    QString text = QStringLiteral("line %1, column %2").arg(m_line).arg(m_column);
    // The label is put into a string of its own and then appended, so a "%1" inside a label is not
    // taken for a place to fill.
    if (!m_label.isEmpty())
        text += QStringLiteral(" (\"%1\")").arg(m_label);
    return text;
}

QString ReadError::explanation() const
{
    const Texts texts = textsOf(m_code);
    if (m_column > 0) {
        switch (m_code) {
        case TableReadError::NotANumber:
            // One arg() call with both strings fills the places in a single pass. With chained
            // calls, a "%2" within the label would be replaced by the field.
            return QStringLiteral("%1: \"%2\" is not a number").arg(place(), m_field);
        case TableReadError::OpenQuote:
            return QStringLiteral("%1: the quote that opens this field is never closed").arg(place());
        case TableReadError::VaryingColumns:
            if (m_expected > 0) {
                // The count is turned into a string because this form of arg() takes only strings.
                return QStringLiteral("%1: \"%2\" is one field more than the %3 of the lines before")
                    .arg(place(), m_field, QString::number(m_expected));
            }
            break;
        default:
            break;
        }
    }
    QString text = withLine(texts.explanation, m_line);
    if (m_code == TableReadError::VaryingColumns && m_expected > 0)
        text += QStringLiteral(": %1 %2 where they have %3")
                    .arg(m_fields)
                    .arg(m_fields == 1 ? u"field" : u"fields")
                    .arg(m_expected);
    return text;
}

ReadError readError(const TableReadResult& result)
{
    ReadError error(result.error, result.line);
    error.setPlace(result.errorColumn, result.errorLabel, result.errorField);
    error.setFieldCounts(result.errorFields, result.expectedFields);
    return error;
}
