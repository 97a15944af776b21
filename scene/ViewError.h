#pragma once

// Why a view could not be read, in words: the German warning the window shows and the English
// explanation the command line prints.

#include <QString>

class ViewError
{
public:
    enum Code
    {
        None,
        CannotOpen, // no regular file, or one that cannot be read
        NotAView, // text or JSON, but no view's: no version key
        PictureWithoutView, // a picture that carries no view
        Binary, // bytes that are no text at all
        Truncated, // a view's text cut short
        Malformed, // not JSON, or a key whose value is not what the format allows
        FutureVersion, // written by a newer program, in a format this one does not know
        TooLarge,
    };

    ViewError() = default;
    explicit ViewError(Code code, const QString& where = QString(), int number = 0)
        : m_code(code)
        , m_where(where)
        , m_number(number)
    { }

    Code code() const { return m_code; }
    bool ok() const { return m_code == None; }
    // Malformed: the key whose value is wrong ("camera.zoom"), or empty when the text is not JSON;
    // then number() is the line of the mistake. FutureVersion: number() is the file's format.
    const QString& where() const { return m_where; }
    int number() const { return m_number; }

    // The German warning of the window, and what went wrong in English for the command line
    // (after "cannot read the view FILE: "), without a capital or full stop.
    QString warning() const;
    QString explanation() const;

private:
    Code m_code = None;
    QString m_where;
    int m_number = 0;
};
