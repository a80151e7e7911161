// The plug-in's fixed texts, in the Mazovia code page (the Polish DOS code page).
#pragma once

constexpr int kIdentificationTextSize = 88;

extern const char IdentificationText[kIdentificationTextSize];

extern const char MissingFeaturesText[];
extern const char OneMissingServiceText[];
extern const char SeveralMissingServicesText[];
extern const char MissingServiceOrdinalText[];
extern const char MissingServicesText[];
extern const char VersionsText[];
extern const char NotInitialisedText[];
extern const char PronounOne[];
extern const char PronounSeveral[];
extern const char RefusalCaption[];
