/*
 * Turns a processing error into the translated text the user sees. A full disk is checked first,
 * then the code's range; after that a table serves the low codes, a switch serves the texts that
 * need a link or address filled in, and plainText() serves the rest. The texts are kept as
 * untranslated literals and translated only when an error is described, so they follow the
 * language in use at that moment.
 */
#include "logic/Export/TranscodingErrors.h"

#include "settings/Customization.h"

#include "Korrin/App/Application.h"
#include "Korrin/Conf/IFormat.h"
#include "Korrin/URLKeys.h"
#include "Korrin/Util/StringConversions.h"

#include <QCoreApplication>

#include <cerrno>

namespace Export {

namespace {

// Indexed directly by error code, so the order is fixed, and the null entry at 0 only shifts the
// first text to code 1. Code 6, for example, gives the unsupported codec text.
const char* const kConversionError[] = {
    nullptr,
    QT_TRANSLATE_NOOP(
        "QObject", "Conversion error. Invalid preset settings: no streams are suitable for the specified preset."),
    QT_TRANSLATE_NOOP("QObject", "Conversion error. Invalid preset settings: unsupported stream type."),
    QT_TRANSLATE_NOOP("QObject", "Conversion error. Invalid preset settings."),
    QT_TRANSLATE_NOOP(
        "QObject", "Conversion error. Invalid preset settings: stream type is not supported by the specified format."),
    QT_TRANSLATE_NOOP("QObject", "Conversion error. Invalid preset settings: too many streams for specified format."),
    QT_TRANSLATE_NOOP("QObject", "Conversion error. Invalid preset settings: unsupported codec for specified format."),
    QT_TRANSLATE_NOOP(
        "QObject", "Conversion error. Sorry, you cannot convert file without audio stream to audio format."),
};

const char* const kMp3Missing = QT_TRANSLATE_NOOP("QObject",
    "The necessary MP3 codec could not be found. Please follow the <a href='%1'>link</a> to download the free MP3 "
    "codec.");
const char* const kDiskFull = QT_TRANSLATE_NOOP(
    "QObject", "The disk is full. Free some space on the disk or choose another folder for the output file.");
const char* const kUnknown = QT_TRANSLATE_NOOP("QObject",
    "An unknown error has occurred while exporting the file.\nYou can contact support for help at <a "
    "href='%1'>%2</a>");

// The texts of the codes from 14 on that have one of their own.
const char* plainText(int code)
{
    switch (code) {
    case 14:
        return QT_TRANSLATE_NOOP(
            "QObject", "Conversion error. Out of memory. Try reducing the width and height for the output file.");
    case 18:
        return QT_TRANSLATE_NOOP("QObject", "Sorry, this file is copyright protected and cannot be converted.");
    case 19:
        return QT_TRANSLATE_NOOP("QObject",
            "The specified files cannot be joined, as some files are missing a video stream. Please make sure that "
            "all files contain a video stream or select an audio preset.");
    case 20:
        return QT_TRANSLATE_NOOP("QObject",
            "The specified files cannot be joined, as some files are missing an audio stream. Please make sure that "
            "all files contain an audio stream.");
    case 22:
        return QT_TRANSLATE_NOOP("QObject", "Files without a video stream cannot be joined into a video format.");
    case 23:
        return QT_TRANSLATE_NOOP("QObject", "Files without an audio stream cannot be joined into an audio format.");
    case 24:
        return QT_TRANSLATE_NOOP("QObject", "Please select two or more files for joining");
    case 25:
        return QT_TRANSLATE_NOOP("QObject", "Can not create output file");
    case 27:
        return QT_TRANSLATE_NOOP("QObject", "The input file is corrupted or missing from the specified location.");
    // Codes such as 21 and 26 end here; the caller turns the null pointer into a null string.
    default:
        return nullptr;
    }
}

QString tr(const char* text)
{
    // The context must match the one in the QT_TRANSLATE_NOOP marks, or the lookup misses and the
    // English source text comes back.
    return QCoreApplication::translate("QObject", text);
}

QString lameUrl()
{
    // The cast gives null when there is no application object or it is of another class; the MP3
    // text then carries an empty link.
    const auto* application = qobject_cast<const Korrin::App::Application*>(QCoreApplication::instance());
    if (!application)
        return QString();
    return Korrin::Util::Utf8ToQString(application->GetUrl(Korrin::GET_LAME_URL, {}));
}

} // namespace

QString describeTranscodingError(Korrin::Proc::ProcessingError error)
{
    // A full disk is told as such, whichever step of the writing met it.
    if (error.GetSystemError() == ENOSPC)
        return tr(kDiskFull);
    const int code = error.GetErrorCode();
    if (code < 1 || code > 35)
        return QString();
    // The range check above leaves 1 to 7 here, which stays inside the eight entries of the table.
    if (code <= 7)
        return tr(kConversionError[code]);
    switch (code) {
    case 10:
    case 11:
        if (error.GetCodecID() != Korrin::Conf::IFormatCodecAudio::CODEC_ID_MP3)
            return QString();
        return tr(kMp3Missing).arg(lameUrl());
    case 13:
    case 15:
    case 16:
    case 17:
    case 35:
        // Both values go in with one call, so a percent sign in the first cannot be taken for a
        // marker of the second.
        return tr(kUnknown).arg(Customization::supportMailLink(), Customization::supportMail());
    default:
        break;
    }
    const char* text = plainText(code);
    return text ? tr(text) : QString();
}

} // namespace Export
