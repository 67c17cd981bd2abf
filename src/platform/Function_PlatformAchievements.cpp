// The achievement and social-dashboard groups of the platform family: arguments read and checked,
// then the platform layer's achievement services.
#include "core/Code_Args.h"
#include "core/Console.h"
#include "core/Error_Runtime.h"
#include "platform/Achievement_Cache.h"
#include "platform/Function_PlatformRoutines.h"
#include "platform/Platform_Achievements.h"

namespace {

// The posting builtins take a text and a real (an integer or a boolean is refused); only with an
// achievement service is anything read and posted.
bool PostingArgumentsOk(ScriptValue& result, int32_t argc, const ScriptValue* args) {
    // The zero goes in before the checks, so a wrong count, a wrong kind and a missing service all
    // leave the same real 0. The posting builtins write no result after this, so a successful post
    // also answers 0.
    Result_SetReal(result, 0);
    // The count comes first because the kind test below reads args[0] and args[1], which are known
    // to exist only once argc is exactly 2.
    if (argc != 2) {
        Error_ReportRuntime("Illegal argument count", false);
        return false;
    }
    // Kinds are compared exactly and nothing is converted: a text followed by the real 50 passes,
    // while the same 50 held as an integer is refused.
    if (args[0].Kind() != VALUE_STRING || args[1].Kind() != VALUE_REAL) {
        Error_ReportRuntime("Illegal argument type", false);
        return false;
    }
    // Asked last, so a script with bad arguments gets its error even where no service exists. With
    // good arguments and no service the post is dropped without a message.
    return Achievements_Available();
}

}  // namespace

void F_AchievementAvailable(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue*) {
    Result_SetBool(result, Achievements_Available());
}

// Login and logout leave the result slot as they found it, as do the other routines here whose
// result parameter has no name.
void F_AchievementLogin(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue*) { Platform_AchievementsLogin(); }
void F_AchievementLogout(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue*) { Platform_AchievementsLogout(); }

void F_AchievementPost(ScriptValue& result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    // The arguments are converted only after the helper has accepted them, so Arg_GetString sees a
    // string and Arg_GetFloat a real. The second value reaches the platform layer in single
    // precision.
    if (PostingArgumentsOk(result, argc, args)) Platform_AchievementPost(Arg_GetString(args, 0), Arg_GetFloat(args, 1));
}

void F_AchievementIncrement(ScriptValue& result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    if (PostingArgumentsOk(result, argc, args))
        Platform_AchievementIncrement(Arg_GetString(args, 0), Arg_GetFloat(args, 1));
}

void F_AchievementPostScore(ScriptValue& result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    // The helper insists on a real, yet the score is then read as a 32-bit integer, so a fraction
    // in the script's number does not reach the platform layer.
    if (PostingArgumentsOk(result, argc, args))
        Platform_AchievementPostScore(Arg_GetString(args, 0), Arg_GetInt32(args, 1));
}

void F_AchievementEvent(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    // The console line carries a name that differs from this routine's; search for the printed one
    // when following a log.
    dbg_printf("Calling F_Tarrow_AchievementEvent\n");
    Result_SetReal(result, 0);
    // This goes straight to the platform layer without the posting helper, so neither argc nor the
    // availability of the service is looked at here. The caller must have supplied argument 0.
    Platform_AchievementEvent(Arg_GetString(args, 0));
}

void F_AchievementReset(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue*) { Platform_AchievementReset(); }
void F_AchievementShowAll(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue*) {
    Platform_AchievementShowAll();
}

void F_AchievementShow(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    // The integer comes first and the text second, the reverse of the posting builtins. Swapping
    // the two reads would change what existing scripts mean.
    Platform_AchievementShow(Arg_GetInt32(args, 0), Arg_GetString(args, 1));
}

void F_AchievementShowLeaderboards(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue*) {
    Platform_AchievementShowLeaderboards();
}

void F_AchievementLoadFriends(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue*) {
    Platform_AchievementLoadFriends();
}

void F_AchievementLoadLeaderboard(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    // The 0 is a fixed answer and not a request id. Nothing returned by the load is passed to the
    // script through this result.
    Result_SetReal(result, 0);
    Platform_AchievementLoadLeaderboard(Arg_GetString(args, 0), Arg_GetInt32(args, 1), Arg_GetInt32(args, 2),
                                        Arg_GetInt32(args, 3));
}

void F_AchievementGetPic(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    Platform_AchievementGetPicture(Arg_GetString(args, 0));
}

void F_AchievementGetInfo(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    Result_SetReal(result, 0);
    Platform_AchievementGetInfo(Arg_GetString(args, 0));
}

void F_AchievementLoadProgress(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue*) {
    Result_SetReal(result, 0);
    Platform_AchievementLoadProgress();
}

void F_AchievementSendChallenge(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    Result_SetReal(result, 0);
    // The texts sit at positions 0, 1 and 4, with the two integers between them at 2 and 3. The
    // platform function takes them in the same order as the script.
    Platform_AchievementSendChallenge(Arg_GetString(args, 0), Arg_GetString(args, 1), Arg_GetInt32(args, 2),
                                      Arg_GetInt32(args, 3), Arg_GetString(args, 4));
}

void F_AchievementGetChallenges(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue*) {
    Platform_AchievementGetChallenges();
}

void F_AchievementShowChallengeNotifications(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    Platform_AchievementShowChallengeNotifications(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1), Arg_GetInt32(args, 2));
}

// ---- the social dashboard ----

void F_SocialStartDashboard(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue*) {
    Platform_SocialStartDashboard();
}

void F_SocialMapAchievement(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    Platform_SocialMapAchievement(Arg_GetString(args, 0), Arg_GetString(args, 1));
}

void F_SocialMapLeaderboard(ScriptValue&, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    // The third argument is optional and counts only when argc is exactly 3; otherwise 0 is
    // passed. A call with ("a", "b") sends 0, and ("a", "b", 7) sends 7. The test on argc keeps
    // args[2] from being read when the script did not give it.
    Platform_SocialMapLeaderboard(Arg_GetString(args, 0), Arg_GetString(args, 1), argc == 3 ? Arg_GetInt32(args, 2) : 0);
}

void F_SocialSendChallenge(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    Platform_SocialSendChallenge(Arg_GetString(args, 0), Arg_GetString(args, 1), Arg_GetString(args, 2));
}

void F_SocialSendInvite(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    Platform_SocialSendInvite(Arg_GetString(args, 0));
}

void F_SocialSend(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    Platform_SocialSend(Arg_GetString(args, 0), Arg_GetString(args, 1), Arg_GetString(args, 2));
}

void F_SocialSetUrl(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    Platform_SocialSetUrl(Arg_GetString(args, 0));
}

void F_SocialAcceptChallenge(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue*) {
    // The text comes back from the platform layer directly; this routine takes no arguments and
    // does not first ask whether a service is available.
    Result_SetText(result, Platform_SocialAcceptChallenge());
}

void F_SocialIsOnline(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue*) {
    // Although it belongs to the social group, the answer comes from the achievement side of the
    // platform layer. It is a different question from Achievements_Available, which
    // F_AchievementAvailable and the posting helper ask.
    Result_SetBool(result, Platform_AchievementsIsOnline());
}

void F_SocialSendChallengeResult(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    // The integer leads and the text follows, unlike the other social senders, which take texts
    // alone.
    Platform_SocialSendChallengeResult(Arg_GetInt32(args, 0), Arg_GetString(args, 1));
}
