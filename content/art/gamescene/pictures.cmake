# In-level pictures of the game scene: single PNG files under images/gamescene/ (the folder
# the configuration names as resourceGameSceneFolder), the units' skins and the level maps.
# Included from content/CMakeLists.txt; uses its _rasterise, kelvaro_picture and _outputs.
set(_gs_out ${_game}/images/gamescene)
set(_gs_art ${_art}/gamescene)

# A button: NAME.png and NAME_pressed.png; with UN also the unaffordable look NAME_un.png
# and NAME_un_pressed.png (the disabled stylesheet).
function(_gs_button name un)
  _rasterise(${_gs_out}/${name}.png ${_gs_art}/${name}.svg "")
  _rasterise(${_gs_out}/${name}_pressed.png ${_gs_art}/${name}.svg pressed)
  set(_o ${_gs_out}/${name}.png ${_gs_out}/${name}_pressed.png)
  if(un)
    _rasterise(${_gs_out}/${name}_un.png ${_gs_art}/${name}.svg disabled)
    _rasterise(${_gs_out}/${name}_un_pressed.png ${_gs_art}/${name}.svg disabled)
    list(APPEND _o ${_gs_out}/${name}_un.png ${_gs_out}/${name}_un_pressed.png)
  endif()
  set(_outputs ${_outputs} ${_o} PARENT_SCOPE)
endfunction()

foreach(_b button_confirm button_upgrade button_dig tower_gun tower_cannon tower_flak tower_tesla)
  _gs_button(${_b} ON)
endforeach()
foreach(_b button_sell button_lock icon_pause speed_button_x1 speed_button_x2 button_fullscreen_on button_fullscreen_off)
  _gs_button(${_b} OFF)
endforeach()

# Skill buttons: ready picture NAME_1.png, charging NAME.png (the drained look), cancel mark NAME_3.png.
foreach(_b button_desant_2 button_desant_1)
  _rasterise(${_gs_out}/${_b}_1.png ${_gs_art}/${_b}.svg "")
  _rasterise(${_gs_out}/${_b}.png ${_gs_art}/${_b}.svg disabled)
  _rasterise(${_gs_out}/${_b}_3.png ${_art}/ui/icon_cancel.svg "")
  list(APPEND _outputs ${_gs_out}/${_b}_1.png ${_gs_out}/${_b}.png ${_gs_out}/${_b}_3.png)
endforeach()

# Hero command skill buttons, drawn like the skill icons of the hero card: ready picture
# button_SKILL_2.png, charging button_SKILL_1.png (the drained look), cancel mark button_SKILL_3.png.
foreach(_s hero1_guard hero1_mortar hero2_discharge hero2_drones)
  set(_b ${_gs_out}/button_${_s})
  _rasterise(${_b}_2.png ${_art}/heroroom2/skills/${_s}.svg "")
  _rasterise(${_b}_1.png ${_art}/heroroom2/skills/${_s}.svg disabled)
  _rasterise(${_b}_3.png ${_art}/ui/icon_cancel.svg "")
  list(APPEND _outputs ${_b}_1.png ${_b}_2.png ${_b}_3.png)
endforeach()

# name in the data folder -> art source
set(_gs_singles
  circle.png gamescene/circle
  empty_touch.png gamescene/empty_touch
  unactive_slot.png gamescene/unactive_slot
  desc_plate.png gamescene/desc_plate
  button_shop.png map/button_shop
  score_plate.png gamescene/score_plate
  icon_lifes.png ui/icon_lives
  icon_gold1.png ui/icon_gears
  icon_wave1.png gamescene/icon_wave
  icon_wave_inf.png gamescene/icon_wave_inf
  menucreatetower/menu_lock2.png gamescene/button_lock
  icon_x.png gamescene/icon_x
  wave_direction0.png gamescene/wave_direction0
  wave_direction1.png gamescene/wave_direction1
  wave_direction2.png gamescene/wave_direction2
  wave_direction3.png gamescene/wave_direction3)
foreach(_i 01 02 03 04 05 06 07 08 09 10 11 12 13 14 15)
  list(APPEND _gs_singles active_slot/active_slot_${_i}.png gamescene/active_slot)
endforeach()
list(LENGTH _gs_singles _gs_n)
math(EXPR _gs_last "${_gs_n} - 1")
foreach(_i RANGE 0 ${_gs_last} 2)
  math(EXPR _j "${_i} + 1")
  list(GET _gs_singles ${_i} _name)
  list(GET _gs_singles ${_j} _src)
  _rasterise(${_gs_out}/${_name} ${_art}/${_src}.svg "")
  list(APPEND _outputs ${_gs_out}/${_name})
endforeach()


include(${_gs_art}/widgets.cmake)
