// Learning the template of a kind of answer card from the image of a blank
// card: the common core of the recognition object's three learning
// operations (learn and store, learn only, analyse only).
#pragma once

class CVezezeVoraH;
struct CardTemplate;

// Loads blankImage (a path or an "http://" address), measures the blank card
// into cardTemplate and, with save set, stores the template JSON in the
// object's template database under the upper-case MD5 of the image file.
// 0 on success; -1 when the image did not load, the analysis found no
// template, the store failed or a standard exception passed; -2 for any
// other exception.
int LearnTemplateFile(const CVezezeVoraH& object, const char* blankImage, CardTemplate& cardTemplate, bool save);
