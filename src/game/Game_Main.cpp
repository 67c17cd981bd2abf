// obj_main's create event: a new typing round. The dialogue, the eight themes and their 181
// words, the revolver with its first bullet, the difficulty's time factor and the music rotation.
#include <iterator>

#include "game/Game_Assets.h"
#include "game/Game_Code.h"
#include "game/Game_Lists.h"
#include "game/Game_Round.h"
#include "game/Game_Routines.h"
#include "game/Game_Sound.h"

using namespace game;

namespace {

constexpr int32_t kWords = 181;
constexpr int32_t kThemes = 8;
constexpr int32_t kLastThemeIndex = 7;
// The three blocks before it hold 15 + 15 + 24 = 54 words, so this index changes whenever one of
// them grows or shrinks.
constexpr double kFirstWord = 54;  // "simple", the name of the first theme
// Index of the same block in kThemeBlocks, counted from 0; it has to name the theme that
// kFirstWord points into.
constexpr double kFirstTheme = 3;
constexpr double kPanelHalfWidth = 128;
// Eight chambers at 45 degrees make one full turn of 360.
constexpr double kChamberAngle = 45;
constexpr double kFullTurnSpeed = 18;  // degrees per step at reduce 1

// word_array: each theme's block, its name first, then its words.
constexpr const char* kWordList[] = {
    "fruit", "rambutan", "mangosteen", "langsat", "jackfruit", "longan", "lychee", "santol", "breadfruit", "pomelo",
    "guava", "soursop", "pulasan", "kumquat", "yangmei",
    "programming", "statement", "condition", "loop", "array", "expression", "variable", "float", "address",
    "constant", "boolean", "declare", "sdk", "void", "string",
    "chemistry", "vanadium", "krypton", "fluorine", "xenon", "protactinium", "astatine", "uranium", "cobalt",
    "bismuth", "chlorine", "beryllium", "potassium", "tungsten", "cadmium", "germanium", "magnesium", "sulfur",
    "calcium", "antimony", "iodine", "osmium", "nickel", "argon",
    "simple", "if", "but", "the", "so", "can", "they", "their", "there", "then", "where", "when", "why", "one", "two",
    "three", "four", "five", "six", "seven", "eight", "nine", "ten", "were", "has", "have", "what", "do", "you", "me",
    "my", "back", "and", "seen", "done",
    "pirate", "bow", "bilge", "boatswain", "booty", "buccaneer", "doubloon", "bowsprit", "cockboat", "corsair",
    "coxswain", "forecastle", "grog", "keelhaul", "mainmast", "matey", "mizzenmast", "mutiny", "pillage", "plank",
    "plunder", "rapscallion", "rudder", "scalawag", "swashbuckler", "tiller", "wench",
    "food", "takoyaki", "chanzya", "agedashi", "tempura", "unagi", "shishamo", "wakame", "gyoza", "nankotsu",
    "keelhaul", "okonomiyaki", "engawa", "hokkigai", "chirashi", "ishiyaki", "donburi", "shishamo", "tsukune",
    "negima", "bonjiri", "mentaiko", "wasabi", "sunomono",
    "music", "chord", "melody", "rhythm", "harmony", "synthesiser", "piano", "oboe", "guitar", "singer",
    "instrument", "violin", "beat", "dubstep", "octave", "metal", "pop", "rap", "country", "ballad", "jazz", "bass",
    "rock", "reggae", "blues", "punk", "classical", "folk", "soul", "house", "dance",
    "longword", "honorificabilitudinitatibus", "pseudopseudohypoparathyroidism", "radioimmunoelectrophoresis",
    "otorhinolaryngological", "thyroparathyroidectomized", "antidisestablishmentarianism",
    "supercalifragilisticexpialidocious", "abcdefghijklmnopqrstuvwxyz", "floccinaucinihilipilification",
};
// The length of each theme's block.
constexpr int32_t kThemeBlocks[kThemes] = {15, 15, 24, 35, 27, 24, 31, 10};
// The lengths in kThemeBlocks must add up to this count too; this check covers only the words, so
// change both tables together.
static_assert(std::size(kWordList) == kWords);

// A "%" stands for the announcement of the theme that follows.
constexpr const char* kDialogue[] = {
    "THIS IS YOUR QUORVENT",
    "TYPE WORDS AS YOU SEE",
    "WHEN YOU MAKE MISTAKE I PULL TRIGGER!",
    "WHEN YOU RUN OUT OF TIME I PULL TRIGGER!",
    "THANK YOU VERY MUCH!",
    "MORE BULLET. LESS MISTAKE! UH-OH! ",
    " WE SWITCH %",
    "YOUR LUCK IS RUNNING OUT!",
    " WE SWITCH %",
    "ROUND AND ROUND WE GO!",
    " WE SWITCH %",
    "NOT BAD. BUT CAN YOU BEAT THIS?",
    " WE SWITCH %",
    "WHAT!? HOW ARE YOU WINNING?!",
    " WE SWITCH %",
    "NO ONE HAS EVER GOTTEN THIS FAR...",
    " WE SWITCH %",
    "IMPOSSIBLE!!!",
    " WE SWITCH %",
    "CONGRATULATIONS. YOU WIN.",
};
// Step_0 wins the run when the line number equals kLastLine, so the winning line has to stay the
// last entry here.
static_assert(std::size(kDialogue) == kLastLine + 1);

// The lines at which the dialogue pauses and typing resumes.
constexpr double kPauses[] = {5, 7, 9, 11, 13, 15, 17, 19, 20};
// In the order of the theme blocks, so "SIMPLE NOW" is at 3 like its theme; the ninth entry
// belongs to no block.
constexpr const char* kAnnouncements[] = {"FRUIT NOW", "PROGRAMMING NOW", "CHEMISTRY NOW", "SIMPLE NOW", "PIRATE NOW",
                                          "FOOD NOW",  "MUSIC NOW",       "LONGWORD NOW",  "Something"};

// The time factor of difficulties 0 (slowest) to 3; any other leaves it 0.
double Reduce(double difficulty) {
    // A larger factor gives more time and fewer words. Alarm_0 grants 10 steps per letter times
    // this factor, so with v_theme_count at 0 a six-letter word gets 240 steps at difficulty 0 and
    // 60 at difficulty 3.
    switch (CaseOf(difficulty)) {
        case 0: return 4;
        case 1: return 3;
        case 2: return 2;
        case 3: return 1;
        default: return 0;
    }
}

template <size_t N>
void SetTexts(CInstance* self, OwnSlot slot, const char* const (&texts)[N]) {
    // Writes just the first N elements; later ones keep what the create event's first loop put
    // there.
    for (size_t i = 0; i < N; ++i) SetOwnElement(self, slot, double(i), *Value::Text(texts[i]));
}

// Where each theme lies in word_array, and how many of its words the player types: all but one
// of each ordinary theme's block, the whole last block, fewer by the time factor.
void SetThemes(CInstance* self, CInstance* other) {
    // The blocks lie end to end, and both bounds are inclusive. Theme 0 runs from 0 to 14, theme 1
    // from 15 to 29, and the last from 171 to 180.
    double start = 0;
    for (int32_t k = 0; k < kThemes; ++k) {
        const double end = start + kThemeBlocks[k] - 1;
        SetOwnElement(self, v_theme_start, k, start);
        SetOwnElement(self, v_theme_end, k, end);
        const double span = end - start + (k == kLastThemeIndex ? 1 : 0);
        // With a factor of 2, the first theme has a span of 14 and gives 7 words, while the last
        // has 9 + 1 = 10 and gives 5. v_reduce must hold the difficulty's factor by now.
        SetOwnElement(self, v_theme, k, *Call(self, other, f_round, {span / OwnReal(self, v_reduce)}));
        start = end + 1;
    }
}


}  // namespace

// Plays the head of v_track_list and then removes it. The create event calls this for the first
// track, and Step_0 calls it again whenever sound is on and the current track is no longer
// playing.
void game::Round_StartNextTrack(CInstance* self, CInstance* other) {
    const int32_t k = CaseOf(List_Real(self, other, v_track_list, 0));
    // The entries are offsets from snd_track1, so only 0 to 4 name a track; anything else leaves
    // the sound and the list untouched.
    if (k < 0 || k > 4) return;
    Sound_StartTracked(self, other, kThemeTrack, Sound(snd_track1 + k), false, kThemeTrack);
    Sound_GainTracked(self, other, kThemeTrack, kTrackGain);
    List_Delete(self, other, v_track_list, 0);
    // Refilling as soon as the list runs empty means the next call finds a head to play. The new
    // shuffle may begin with the track that has just started.
    if (Truth(Call(self, other, f_ds_list_empty, {Own(self, v_track_list)}))) {
        List_Add(self, other, v_track_list, {0, 1, 2, 3, 4});
        Call(self, other, f_ds_list_shuffle, {Own(self, v_track_list)});
    }
}

// Sets up the whole round in an order that matters: blanks first, then the tables over them, and
// the time factor before everything divided by it. The round opens in dialogue with the cylinder
// still; NextLine in the Step event starts the typing.
void vsl_Object_obj_main_Create_0(CInstance* self, CInstance* other) {
    Frame frame("vsl_Object_obj_main_Create_0");
    // Gives all these arrays 181 elements, so indices beyond the shorter tables read as empty text
    // or 0. It must run before the tables are written, since it would wipe them.
    for (double i = 0; i < kWords; ++i) {
        frame.Line(1);
        for (OwnSlot text : {v_word_array, v_diag_pos}) SetOwnElement(self, text, i, *Value::Text(""));
        for (OwnSlot number : {v_word_id, v_theme_check, v_theme, v_dialogue_size, v_dialogue_name})
            SetOwnElement(self, number, i, 0);
    }
    frame.Line(2);
    SetOwn(self, v_disp_word, RoomWidth(self) / 2);
    for (OwnSlot slot : {v_bob, v_themepass, v_scored, v_cha_snd}) SetOwn(self, slot, 0);
    frame.Line(3);
    for (OwnSlot list : {v_dia_string, v_dia_y, v_dia_y_target, v_dia_alpha}) List_CreateOwn(self, other, list);
    frame.Line(4);
    List_CreateOwn(self, other, v_track_list);
    List_Add(self, other, v_track_list, {0, 1, 2, 3, 4});
    Call(self, other, f_ds_list_shuffle, {Own(self, v_track_list)});
    frame.Line(5);
    // The rotation has to be filled before this call. With sound off nothing starts here, and
    // Step_0 starts the first track once sound is on.
    if (SoundOn()) Round_StartNextTrack(self, other);
    frame.Line(6);
    SetOwn(self, v_win_show_info, 0);
    // A placeholder until the difficulty is read further down; nothing in between divides by it.
    SetOwn(self, v_reduce, 0);
    // Width and target start equal, so the panel opens at its full 256 pixels.
    SetOwn(self, v_sep, kPanelHalfWidth);
    SetOwn(self, v_sep_target, kPanelHalfWidth);
    SetOwn(self, v_in_dialogue, 1);
    SetOwn(self, v_diag_string, *Value::Text(""));
    SetOwn(self, v_dialogue_array, 0);
    // Character positions in runtime strings count from 1, which is why LineRevealed waits until
    // this exceeds the line's length.
    SetOwn(self, v_diag_cha, 1);
    SetOwn(self, v_wrong, 0);
    frame.Line(7);
    SetTexts(self, v_diag_pos, kDialogue);
    // Fills elements 0 to 8, the nine that NextLine compares with the line number it has just
    // moved to.
    for (double i = 0; double pause : kPauses) SetOwnElement(self, v_dialogue_size, i++, pause);
    SetTexts(self, v_dialogue_name, kAnnouncements);
    frame.Line(8);
    // At 0 the timer does not count down, so no trigger pull can come from it, and DrawTimeBar
    // skips the bar instead of dividing by v_timer_from.
    for (OwnSlot slot : {v_timer, v_timer_from, v_theme_count}) SetOwn(self, slot, 0);
    frame.Line(9);
    List_CreateOwn(self, other, v_revolver_slot);
    // Chamber 0 gets the first bullet below, so the list holds only the other seven chamber
    // numbers.
    List_Add(self, other, v_revolver_slot, {1, 2, 3, 4, 5, 6, 7});
    Call(self, other, f_ds_list_shuffle, {Own(self, v_revolver_slot)});
    frame.Line(10);
    SetOwn(self, v_cha_at, 1);
    SetOwn(self, v_word_count, 0);
    SetOwn(self, v_theme_size, kFirstTheme);
    SetOwn(self, v_revolver_rot, 0);
    // Keeps Step_0 from turning the cylinder or running the typing check until the dialogue first
    // pauses.
    SetOwn(self, v_revolver_spin, 0);
    frame.Line(11);
    for (int32_t i = 0; i < kChambers; ++i) {
        // A 1 marks a loaded chamber, both for drawing and for the check in Alarm_1. Angles run 0,
        // 45, 90 up to 315; the firing window, from 337.5 through 0 to 22.5, is as wide as one
        // chamber.
        SetOwnElement(self, v_ran_list, i, i == 0 ? 1 : 0);
        SetOwnElement(self, v_revolver_slot_rot, i, kChamberAngle * i);
    }
    frame.Line(12);
    // Must come before the turning speed and SetThemes, which both divide by it.
    SetOwn(self, v_reduce, Reduce(ObjectReal(obj_constant, v_difficulty)));
    frame.Line(13);
    // A factor of 2 gives 9 degrees per step, a full turn in 40 steps; a factor of 4 gives 4.5
    // degrees and 80 steps.
    SetOwn(self, v_revolver_rot_speed, kFullTurnSpeed / OwnReal(self, v_reduce));
    frame.Line(14);
    SetThemes(self, other);
    frame.Line(15);
    SetTexts(self, v_word_array, kWordList);
    frame.Line(16);
    // Points at the theme's own name, so that is the first word to type; it has to agree with the
    // v_theme_size set above.
    SetOwn(self, v_word_check, kFirstWord);
    SetOwnElement(self, v_word_id, 0, 1);
    frame.Line(17);
    // These counters live on the persistent obj_constant and outlast the round, so each new round
    // has to clear them.
    SetObjectVar(obj_constant, v_incorrect, 0);
    SetObjectVar(obj_constant, v_correct, 0);
}
