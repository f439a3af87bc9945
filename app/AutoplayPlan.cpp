/*
 * Holds, as built-in text, the script that autoplay plays and the settings of the server it plays
 * against. planLines() cuts the script into one string per line, the form Autoplay's constructor
 * takes; serverConfig() returns the settings whole, and DesktopApp writes them to a file before
 * the embedded server starts. The script names scenes, texts, tags and positions of the game's
 * screens, so a change to those screens may need a change here. Script, settings and kSeed form a
 * set, so an edit to one means playing the whole plan through again.
 */
#include "app/AutoplayPlan.h"

namespace {

// One command of the script runner a line.
constexpr const char* kPlan = R"PLAN(
# Where the plan goes, on the server's seed and the starting profile below. The server decides every
# outcome from the seed and the order of the player's requests, so each step counts on the ones before it:
# change one and the later battles, paths and cards change too. Each "## " heading names the step that a
# failure reports.
## Loading
wait-scene LoadingScene 10
wait 0.5
screenshot loading.png
## Name
wait-text "User Name" 30
wait 1
screenshot name-popup.png
type autoplay
tap-text OK
## Intro
wait-scene IntroScene 30
wait 1
screenshot intro.png
tap-text Skip
## First summon
wait-scene LobbyScene 30
wait-text Details 15
wait 1
screenshot new-card.png
tap-text OK
wait 1
tap-text OK
wait 1
tap-text OK
wait 1
tap-text OK
wait 1
tap-text OK
wait 1
tap-text OK
wait 1
tap-text OK
wait 1
tap-text OK
wait 1
tap-text OK
wait 1
tap-text OK
wait 1
tap-text OK
wait 2
screenshot lobby.png
## Arena battle lost
# A lone card against the two cards of Emberlord 4: the battle is lost and he goes on the black list. Its
# experience takes the player, one point short of level 13, to the next level.
tap-tag 100/13
wait-scene ArenaScene 10
wait 2
screenshot arena.png
tap-text "Emberlord 4"
wait-scene BattleScene 10
wait 5
screenshot arena-battle.png
wait-text Defeated 60
wait 1
screenshot arena-lost-black-list.png
tap-text YES
## Player level-up
wait 1
screenshot player-levelup-banner.png
wait-text "Level up" 20
wait 1
screenshot player-levelup.png
tap-text OK
wait-scene ArenaScene 30
wait 2
tap-text Revenge
wait 1
screenshot arena-revenge-list.png
tap-tag 100/10
wait-scene LobbyScene 10
wait 2
## Card list
tap-tag 100/1
wait 1
tap-text Swap
wait 1.5
screenshot card-list.png
tap 110 95
wait 1
tap-tag 212
wait-text "Do you want to set this card??" 5
wait 0.5
screenshot set-card-confirm.png
tap-text YES
wait 2
screenshot lobby-card-set.png
## Summon offers
# The five offers from right to left: a bronze chip, five gems, a gold chip, a silver chip, twelve gems.
tap-tag 100/11
wait-scene SummonScene 10
wait 2
screenshot summon-offers.png
tap 855 367
wait 6
screenshot summon-animation.png
wait-text Details 15
wait 1
screenshot summon-card.png
tap-text OK
wait 1
tap 285 367
wait-text Details 15
tap-text OK
wait 1
tap-text OK
wait 1
tap-text OK
wait 1
# The gold chip, the silver chip and twelve gems.
tap 475 367
wait-text Details 15
wait 1
tap-text OK
wait 1
tap 665 367
wait-text Details 15
wait 1
tap-text OK
wait 1
tap 95 367
wait-text Details 15
wait 1
tap-text OK
wait 1
tap-text OK
wait 1
tap-text OK
wait 2
screenshot summon-after.png
## Deck
# The legend and the epic card the gems brought go into the two empty slots.
tap-tag 100/10
wait-scene LobbyScene 10
wait 2
tap 300 410
wait 1.5
tap 110 95
wait 1
tap-tag 212
wait-text "Do you want to set this card??" 5
tap-text YES
wait 2
tap 480 360
wait 1.5
tap 110 95
wait 1
tap-tag 212
wait-text "Do you want to set this card??" 5
tap-text YES
wait 2
screenshot lobby-deck.png
## Revenge
# Three cards against Emberlord 4's two: the revenge is won and takes him off the black list.
tap-tag 100/13
wait-scene ArenaScene 10
wait 2
tap-text Revenge
wait 1
screenshot arena-revenge-tab.png
tap-text "Emberlord 4"
wait-scene BattleScene 10
wait 5
screenshot revenge-battle.png
wait-text "Item Received" 60
wait 1
screenshot revenge-won.png
tap-text OK
wait-scene ArenaScene 30
wait 2
screenshot arena-after-revenge.png
tap-text Revenge
wait 1
screenshot arena-revenge-empty.png
tap-tag 100/10
wait-scene LobbyScene 10
wait 2
## Combination
tap-tag 100/12
wait-scene CombinationScene 10
wait 2
screenshot combine-page.png
tap 658 440
tap 768 440
tap 878 440
wait 0.5
screenshot combine-chosen.png
tap 288 68
wait-text "Are you sure you want to combine cards?" 5
wait 0.5
screenshot combine-confirm.png
tap-text YES
wait-tag 130/170 20
wait 1
screenshot combine-banner.png
wait-text COST 15
wait 2.5
screenshot combine-popup.png
tap-text OK
wait 2
tap-text Evolve
wait 0.5
tap 768 220
wait 0.5
tap 768 440
wait 0.5
screenshot evolve-page.png
tap 288 68
wait-text "Are you sure you want to Evolve cards?" 5
tap-text YES
wait-tag 130/170 20
wait 1
screenshot evolve-banner.png
wait-text COST 15
wait 1
screenshot evolve-popup.png
tap-text OK
wait 2
tap-text Enhance
wait 0.5
tap 658 440
tap 531 325
wait 0.5
screenshot enhance-page.png
tap 288 68
wait-text "Are you sure you want to Enhance a card?" 5
tap-text YES
wait-tag 130/170 20
wait 1
screenshot enhance-banner.png
wait-text COST 15
wait 1
screenshot enhance-popup.png
tap-text OK
wait 2
tap-text Sell
wait 0.5
tap 768 440
wait 0.5
screenshot sell-page.png
tap 480 68
wait-text "Are you sure you want to sell cards?" 5
tap-text YES
wait 2
screenshot sold.png
tap-tag 99/102
wait-scene LobbyScene 10
wait 2
## Shop
tap-tag 100/14
wait 1.5
tap-tag 100/18
wait-text POTIONS 5
wait 2
screenshot shop.png
tap 107 176
wait-text "Are you sure you want to buy combine potions?" 5
wait 0.5
screenshot shop-confirm.png
tap-text YES
wait 3
screenshot shop-bought.png
tap 912 592
wait 1.5
## Settings
tap-tag 100/19
wait-text "support@orvanta.example" 5
wait 1
screenshot settings.png
tap 843 532
wait 1
## Game list
tap-tag 100/16
wait 3
screenshot game-list.png
tap 928 592
wait 1
## Journey
tap-text Journey
wait-scene WorldMapScene 10
wait 2
screenshot world-map.png
tap-tag 100/11/2000/1000/1/20
wait-scene MissionMapScene 10
wait 2
screenshot mission-map.png
tap-tag 100/1
wait-text Zone 5
wait 1
screenshot zone-popup.png
tap-text "Mossy Gate Outskirts"
wait-scene FieldMapScene 10
wait 1
screenshot field-map.png
## Mission 1
# Battle, experience, chest, experience, chest, coins, coins.
tap-tag 100/10
wait-scene BattleScene 30
wait 1.45
screenshot battle-deal.png
wait 0.55
screenshot battle-hit.png
wait 3
screenshot battle-fight.png
wait-text "Item Received" 60
wait 1
screenshot battle-won.png
tap-text OK
wait-scene FieldMapScene 30
wait 2
screenshot field-after-battle.png
tap-tag 100/10
wait 1
screenshot field-walk.png
wait-text "Item Received" 30
wait 1
screenshot item-popup.png
tap-text OK
wait-text LEVEL 30
wait 1
screenshot card-levelup.png
tap-text OK
wait-text "Item Received" 30
wait 0.5
tap-text OK
wait-text LEVEL 30
wait 0.5
tap-text OK
wait-text LEVEL 30
wait 0.5
tap-text OK
wait-text "Area clear" 30
wait 0.5
screenshot area-clear.png
tap-text YES
## Mission 2
# Experience, experience, chest, battle, battle, experience, chest, coins.
wait-text "Mossy Gate Heart" 10
wait 1
screenshot field-map-2.png
tap-tag 100/10
wait-text LEVEL 30
wait 0.5
tap-text OK
wait-text "Item Received" 30
wait 0.5
tap-text OK
wait-scene BattleScene 30
wait-text "Item Received" 60
wait 0.5
tap-text OK
wait-scene FieldMapScene 30
wait 2
tap-tag 100/10
wait-scene BattleScene 30
wait-text "Item Received" 60
wait 0.5
tap-text OK
wait-text "Item Received" 10
wait 0.5
tap-text OK
wait-scene FieldMapScene 30
wait 2
tap-tag 100/10
wait-text "Item Received" 30
wait 0.5
tap-text OK
wait-text LEVEL 30
wait 0.5
tap-text OK
wait-text "Area clear" 30
wait 0.5
tap-text NO
## Give up
# Mission 1 again, then mission 2 instead (giving up mission 1), then mission 3 instead of mission 2: the
# starts move the server's draws so that mission 3 gets one chest of each kind.
wait-scene MissionMapScene 10
wait 2
screenshot mission-map-back.png
tap-tag 100/1
wait-text Zone 5
wait 1
tap-text "Mossy Gate Outskirts"
wait-scene FieldMapScene 10
wait 1
tap-tag 100/14
wait-scene MissionMapScene 10
wait 2
tap-tag 100/1
wait-text Zone 5
wait 1
tap-text "Mossy Gate Heart"
wait-text "Are you sure you want to give up the current stage?" 5
wait 0.5
screenshot give-up-confirm.png
tap-text YES
wait-scene FieldMapScene 10
wait 1
tap-tag 100/14
wait-scene MissionMapScene 10
wait 2
tap-tag 100/1
wait-text Zone 5
wait 1
tap-text "Mossy Gate Depths"
wait-text "Are you sure you want to give up the current stage?" 5
tap-text YES
wait-scene FieldMapScene 10
wait 1
screenshot field-map-3.png
## Every spot
# Mission 3 holds every kind of spot: chest, coins, battle, experience, coins, experience, big chest,
# experience and the boss.
tap-tag 100/10
wait-tag 100/9200 30
wait 0.3
screenshot spot-chest.png
wait-text "Item Received" 30
wait 0.5
tap-text OK
wait-text "Coin 80" 30
screenshot spot-coins.png
wait-text LEVEL 30
wait 0.5
tap-text OK
wait-scene BattleScene 30
wait-tag 100/102 10
wait 0.3
screenshot spot-battle.png
wait-text "Item Received" 60
wait 0.5
tap-text OK
wait-scene FieldMapScene 30
wait 2
tap-tag 100/10
wait-text "XP 4" 30
screenshot spot-experience.png
wait-text LEVEL 30
wait 0.5
tap-text OK
wait-tag 100/9200 30
wait 0.3
screenshot spot-big-chest.png
wait-text "Item Received" 30
wait 0.5
screenshot big-chest-first-item.png
tap-text OK
wait-text "Item Received" 10
wait 0.5
screenshot big-chest-second-item.png
tap-text OK
## Boss
wait-scene BattleScene 30
wait-tag 100/102 10
wait 0.3
screenshot spot-boss.png
wait 3
screenshot boss-fight.png
wait-text "Item Received" 60
wait 1
screenshot boss-won.png
tap-text OK
wait-text "Item Received" 10
wait 0.5
tap-text OK
wait-text "Item Received" 10
wait 0.5
screenshot boss-chip.png
tap-text OK
wait-scene FieldMapScene 30
wait 2
tap-tag 100/10
wait-text "Area clear" 30
wait 0.5
screenshot mission-3-clear.png
tap-text NO
## Back to the lobby
wait-scene MissionMapScene 10
wait 2
tap-tag 100/30
wait-scene WorldMapScene 10
wait 2
tap-tag 100/10
wait-scene LobbyScene 10
wait 2
screenshot lobby-end.png
quit
)PLAN";

// The testers' profile (level 12, coins, gems, chips, potions and eight extra cards), one experience point
// short of level 13 so the first battle brings a level-up, and two promoted games for the game list.
constexpr const char* kServerConfig = R"JSON({
  "starting_profile": {"level": 12, "exp": 194, "coins": 100000, "gems": 100,
                       "chips": {"bronze": 5, "silver": 3, "gold": 2},
                       "potions": {"combine": 40, "evolve": 20, "enhance": 40, "energy": 5, "battle": 5},
                       "extra_cards": [{"rank": 1, "count": 4}, {"rank": 2, "count": 2},
                                       {"dragon_id": 1011, "count": 2}]},
  "promotion_games": [
    {"game_id": "200000002", "game_title": "Skyforge", "icon_url": "", "download_url": "https://skyforge.example/get",
     "reward_description": "Get\n10 gems", "url_scheme": "skyforge://"},
    {"game_id": "200000003", "game_title": "Tidecaller", "icon_url": "", "download_url": "https://tidecaller.example/get",
     "reward_description": "Get\n5 gems", "url_scheme": "tidecaller://"}]
})JSON";

}  // namespace

namespace autoplay {

std::vector<std::string> planLines() {
    std::vector<std::string> lines;
    // Without the + 1 the result would begin with an empty string and "## Loading" would move from
    // index 4 to index 5. The offset relies on the plan's text opening with a line break: a
    // command put directly behind the opening delimiter would lose its first character.
    std::string text(kPlan + 1);  // past the raw string's first line break
    size_t start = 0;
    // The break behind "quit" closes the last line and does not add an empty one, because start
    // then equals the size of the text. For "a\nb\n", four characters long, start goes 0, 2, 4 and
    // the loop stops with two lines. An empty text would give an empty vector.
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // A last line without a break of its own still counts, with the end of the text standing
        // in for the break. In "a\nb" the second search starts at 2, finds nothing, takes 3 as the
        // end and yields "b". The replacement has to come before the sums below: npos + 1 wraps
        // round to 0, and the loop would begin again at the top without ever ending.
        if (end == std::string::npos) end = text.size();
        // substr() wants a length, not an end position. Two breaks in a row make that length 0 and
        // store an empty string, which keeps the numbers of the later lines right.
        lines.push_back(text.substr(start, end - start));
        // One past the break, so the next search does not find the same one again. After a last
        // line without a break this is one more than the size of the text, which is why the loop
        // tests for less than and not for unequal.
        start = end + 1;
    }
    return lines;
}

// Returns the text of a config file, not parsed values. Unlike the plan it starts right behind the
// raw string's delimiter, so there is no line break to skip. The backslash and n in the reward
// descriptions stay two characters in a raw string, and JSON reads them as a line break; a real
// break inside a JSON string would not be valid. The plan spends from this profile: its five
// summon offers take 5 + 12 = 17 gems and one bronze, one silver and one gold chip, so the amounts
// must cover at least that.
std::string serverConfig() {
    return kServerConfig;
}

}  // namespace autoplay
