#pragma once

#include <QString>

// The language part of a locale name: the one thing that picks a catalogue, since every region and
// script of a language shares its texts.
class LanguageCode {
public:
    // "de-AT", "de_AT.UTF-8" and "de" give "de"; "zh-Hans-CN" gives "zh". A deprecated code gives
    // its replacement ("iw" → "he"), and Norwegian Bokmål and Nynorsk give the Norwegian "no".
    static QString of(const QString& locale);
};
