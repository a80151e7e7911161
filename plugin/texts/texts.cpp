// Byte values of the Polish letters used here: a-ogonek 0x86, c-acute 0x8D, e-ogonek 0x91,
// l-stroke 0x92, o-acute 0xA2, s-acute 0x9E, z-dot 0xA7, E-ogonek 0x90, L-stroke 0x9C.
// A literal is split after each \x escape so that the next letter is not read as a digit.
#include "plugin/texts/texts.h"

constexpr char IdentificationText[kIdentificationTextSize] =
    "Zainstalowano wtyczk\x91"
    " 'ZOREVA'.\nKonfiguracja - klawisz SHIFT-F11 po wej\x9E"
    "ciu do programu";
static_assert(IdentificationText[kIdentificationTextSize - 1] == '\0' &&
                  IdentificationText[kIdentificationTextSize - 2] == 'u',
              "the host's buffer receives exactly 87 characters and the zero");

const char MissingFeaturesText[] =
    "Program nie obs\x92"
    "uguje cech 0x%08X,\nkt\xA2"
    "re s\x86"
    " niezb\x91"
    "dne dla modu\x92"
    "u '%s'.";

const char OneMissingServiceText[] = "funkcj\x91 o numerze %hu";
const char SeveralMissingServicesText[] = "funkcje o numerach";
const char MissingServiceOrdinalText[] = " %hu,";

const char MissingServicesText[] =
    "Wtyczka \"%s\" potrzebuje zaimportowa\x8D"
    "\n%s z modu\x92"
    "u g\x92\xA2"
    "wnego,\njednak modu\x92 g\x92\xA2"
    "wny %s nie posiada. Aby naprawi\x8D t\x91 sytuacj\x91"
    "\nzainstaluj aktualizacj\x91 programu oraz wtyczki.\n\n"
    "WTYCZKA NIE ZOSTANIE ZA\x9C"
    "ADOWANA!!!\n";

const char VersionsText[] =
    "Modu\x92 \"%s\" i program wyst\x91puj\x86 w r\xA2\xA7nych wersjach!\n\n"
    "Zosta\x92 zakualizowany tylko program albo tylko modu\x92,\n"
    "a nie oba jednocze\x9Enie! Aby naprawi\x8D t\x91 sytuacj\x91\n"
    "zainstaluj aktualizacj\x91 programu wraz z modu\x92"
    "em \"%s\".\n\nMODU\x9C NIE ZOSTANIE ZA\x9C"
    "ADOWANY!!!\n";

const char NotInitialisedText[] =
    "Modu\x92 \"%s\" nie zosta\x92 poprawnie zainicjowany,\n"
    "wi\x91"
    "c NIE B\x90"
    "DZIE AKTYWNY!";

const char PronounOne[] = "jej";
const char PronounSeveral[] = "ich";
const char RefusalCaption[] = "STOP!!!";
