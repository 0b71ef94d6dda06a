#pragma once

#include <kesto/sString.h>

#include <string>

class lxNode;

// What a search looks for: one candidate text is compared with the search text by matches().
class SearchCriteria
{
public:
    SearchCriteria() = default;
    virtual ~SearchCriteria() = default;

    // Case folding is ASCII only (UTF-8 bytes above 127 compare as they are). With whole word,
    // a match needs an occurrence of the text with a blank or a text end on either side; blanks
    // (character 32) alone separate words.
    bool matches(const char* candidate) const;

    bool match_case = false;
    bool whole_word = false;
    sString text; // as the user typed it
};

// The text and rule of a criteria, prepared for comparing many candidates: the text is folded
// once, and no candidate is copied or measured.
class TextMatcher
{
public:
    explicit TextMatcher(const SearchCriteria& criteria);

    // As SearchCriteria::matches.
    bool matches(const char* candidate) const;

private:
    std::string pattern; // upper case unless case counts
    bool match_case;
    bool whole_word;
};

// The criteria record of one document: made with it, kept between searches, destroyed with it.
class lxSearchCriteria : public SearchCriteria
{
public:
    lxSearchCriteria() = default;

    lxNode* look_in = nullptr; // not owned; a node of the document's work tree; null until set
    bool by_description = true; // by "description", or else by "activity_code" (the session code)
};
