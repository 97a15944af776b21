/*
 * Puts the code of a failed read into words, in German for the window and in English for the
 * command line. Both methods switch over the same code and give an empty string for None, so an
 * empty text means that nothing went wrong. The switches have no default branch: a new Code needs
 * a case in both methods, or its error comes out as an empty text.
 */
#include "scene/ViewError.h"

#include "scene/ViewJson.h"

QString ViewError::warning() const
{
    switch (m_code) {
    case None:
        break;
    case CannotOpen:
        return QStringLiteral("Fehler beim Öffnen der Datei!");
    case NotAView:
        return QStringLiteral("Die Datei enthält keine gespeicherte Ansicht!");
    case PictureWithoutView:
        return QStringLiteral("Das Bild enthält keine gespeicherte Ansicht!");
    case Binary:
        return QStringLiteral("Die Datei ist keine Ansicht, sondern enthält Binärdaten!");
    case Truncated:
        return QStringLiteral("Die Ansicht ist unvollständig, die Datei ist abgeschnitten!");
    case Malformed:
        if (m_where.isEmpty())
            return QStringLiteral("Die Ansicht ist fehlerhaft (Zeile %1)!").arg(m_number);
        return QStringLiteral("Die Ansicht ist fehlerhaft: \u201E%1\u201C ist ungültig!").arg(m_where);
    case FutureVersion:
        // The number is 0 when viewFromJson() met a version above 1e9, which it does not convert
        // to int.
        return QStringLiteral("Die Ansicht stammt aus einer neueren Version des Programms (Format %1) und "
                              "kann nicht geöffnet werden!")
            .arg(m_number);
    case TooLarge:
        return QStringLiteral("Die Datei ist zu groß für eine Ansicht!");
    }
    return QString();
}

QString ViewError::explanation() const
{
    switch (m_code) {
    case None:
        break;
    case CannotOpen:
        return QStringLiteral("it cannot be opened");
    case NotAView:
        return QStringLiteral("it holds no saved view");
    case PictureWithoutView:
        return QStringLiteral("the picture carries no saved view");
    case Binary:
        return QStringLiteral("it holds binary data, not a view");
    case Truncated:
        return QStringLiteral("it is cut short");
    case Malformed:
        if (m_where.isEmpty())
            return QStringLiteral("it is not valid JSON (line %1)").arg(m_number);
        return QStringLiteral("the value of '%1' is not valid").arg(m_where);
    case FutureVersion:
        // arg() fills the lowest-numbered marker still open, so the file's format must come first
        // and kViewFormat second: a file of format 2 gives "view format 2; this one reads up to
        // 1".
        return QStringLiteral(
            "it was saved by a newer version of the program (view format %1; this one reads up to %2)")
            .arg(m_number)
            .arg(kestrov::kViewFormat);
    case TooLarge:
        return QStringLiteral("it is too large for a view");
    }
    return QString();
}
