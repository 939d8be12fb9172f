#pragma once
// The search style of the search dialogs: the list alone, or the list with
// the word-search panel.
namespace arven {

enum class pgStyle { pgSingle, pgWordSearch };

}  // namespace arven
