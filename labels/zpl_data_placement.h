#pragma once
// Text from the database placed into a ZPL label. A layout is a program
// for the printer; a farmer's name, a DIA or an ear tag placed into it is
// data and must never become a command of it. The layout's own text goes
// out as it stands; each value is written according to where it lands:
//
// - in field data (after ^FD or ^FV, up to the next caret): the characters
//   that could start a command or an escape (^, ~, the field's hex
//   indicator) and the control characters go as ^FH hex escapes ("_5E"
//   prints ^). A field that had no ^FH gets one just before its ^FD, with
//   an indicator its own text does not use ('_' where it can), and only
//   when a value needs it: ordinary values leave the bytes as they were.
// - anywhere else (a command's parameters, a ^FX comment, outside any
//   command): there is no escape, so a value holding ^ or ~ is refused;
//   a value that would form a command's letters is refused whatever it is.
//
// Refused too, with the reason, are layouts where escaping cannot be
// trusted: one that changes its command prefixes (^CC, ~CC, ^CT, ~CT)
// while taking values, and a multi-byte ^CI set (14-17, 26; UTF-16 29 and
// 30) for a value beyond ASCII, whose bytes could join the layout's next
// caret into one character. ^CD only changes the parameter delimiter,
// which escaping does not rely on; the single-byte sets and UTF-8 (^CI28)
// decode the escapes to the very characters written.
#include <QString>
#include <vector>

namespace arven::labels {

// A piece of a label being composed: the layout's own text, or a value
// from the database placed into it.
struct LabelPiece {
    QString text;
    bool fromDatabase = false;
    QString column;  // a value's column, for the messages
};

// Each piece as the printer gets it, in order (a layout piece may gain a
// ^FH before a ^FD). Raises Exception, naming the layout ("Layout
// Etiqueta (id)") and the column, where a value cannot go safely.
std::vector<QString> placeDatabaseText(const std::vector<LabelPiece>& pieces, const QString& layoutId);

// The pieces placed and joined: the label text.
QString composedLabel(const std::vector<LabelPiece>& pieces, const QString& layoutId);

}  // namespace arven::labels
