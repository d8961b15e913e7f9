.pragma library

// A paragraph takes its direction from its first letter, so in Arabic or Hebrew a paragraph that
// starts with a Latin name ("Wimsy Baby Monitor ...") would be laid out left to right, its words
// in the wrong order. A right-to-left mark at the start of each paragraph gives it the direction
// of the language around it.
function directed(text, rightToLeft) {
    if (!rightToLeft || !text)
        return text
    return text.split("\n").map(paragraph => "\u200F" + paragraph).join("\n")
}
