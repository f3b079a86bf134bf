# Hero screens: the hero room sheet (alias "heroroom2"), the skill description icons (same
# alias, frames "desc_icon_skills/NAME.png"), the portraits the older selection window and the
# squad panel show, and the map's hero-room button (in the hero room sheet, which the map loads).
# Included from content/CMakeLists.txt; uses its kelvaro_sheet and kelvaro_picture.
kelvaro_sheet(kelvaropro/images/heroroom2 ""
  heroroom2/button_heroes+ heroroom2/item_plate+ heroroom2/portrait_hero1 heroroom2/portrait_hero2
  heroroom2/skills/health+ heroroom2/skills/armor+ heroroom2/skills/damage+
  heroroom2/skills/hero1_guard+ heroroom2/skills/hero1_mortar+ heroroom2/skills/hero2_discharge+ heroroom2/skills/hero2_drones+
  heroroom2/skill_selected
  heroroom2/level_badge heroroom2/badge_new heroroom2/slot_empty+ heroroom2/button_video+ heroroom2/button_reset+)
kelvaro_sheet(kelvaropro/images/heroroom2_skills "" PREFIX desc_icon_skills/
  heroroom2/skills/health heroroom2/skills/armor heroroom2/skills/damage
  heroroom2/skills/hero1_guard heroroom2/skills/hero1_mortar heroroom2/skills/hero2_discharge heroroom2/skills/hero2_drones)
foreach(_h hero1 hero2)
  kelvaro_picture(kelvaropro/images/map/choose/icon_heroes/${_h}.pvr.ccz heroroom2/portrait_${_h})
  kelvaro_picture(kelvaropro/images/heroroom/${_h}/skin.png heroroom2/portrait_${_h})
endforeach()
foreach(_n 0 1 2 3)
  kelvaro_picture(kelvaropro/images/heroroom/skill_progress_${_n}.png heroroom2/skill_progress_${_n})
endforeach()
