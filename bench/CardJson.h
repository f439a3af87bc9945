#pragma once

#include <string>

#include "Classes/CommonUtil.h"

// One card of a server answer as the benchmarks feed it in: every field the parser reads, the number i
// varying the id, name, experience and level.
inline std::string benchCardJson(int i, int dragonId, int slot, int levelUp) {
    return stringf(
        R"({"id":"%d","dragon_id":"%d","name":"Dragon %d","exp":"%d","level":"%d","star_count":"2",)"
        R"("total_star_count":"5","start_rank":"3","max_level":"40","skill_type":"2","skill_exp":"10",)"
        R"("skill_level":"3","skill1":"11","skill2":"12","skill3":"13","skill4":"14","skill_per":"0.35",)"
        R"("origin_strength":"120","origin_attack":"80","origin_defense":"60","origin_intelligence":"40",)"
        R"("origin_speed":"30","increase_strength":"3.5","increase_attack":"2.25","increase_defense":"1.5",)"
        R"("increase_intelligence":"1.25","increase_speed":"0.75","speed_value":"1.2","value":"500",)"
        R"("last_enhance_count":"1","enhance_count":"2","enhance_ratio":"1.1","slot_num":"%d",)"
        R"("is_levelup":"%d"})",
        1000 + i, dragonId, i, i * 7, i % 40 + 1, slot, levelUp);
}
