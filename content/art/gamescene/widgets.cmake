# Pictures of the hero portraits, the bonus item box and the new-enemy icon (images/gamescene/).
# Included from pictures.cmake; uses its _gs_out/_gs_art and _rasterise.

# Hero portraits: NAME_2.png normal, NAME_1.png selected, NAME_3.png dead (the disabled look).
foreach(_h hero1 hero2)
  _rasterise(${_gs_out}/${_h}_2.png ${_gs_art}/${_h}_icon.svg "")
  _rasterise(${_gs_out}/${_h}_1.png ${_gs_art}/${_h}_icon_selected.svg "")
  _rasterise(${_gs_out}/${_h}_3.png ${_gs_art}/${_h}_icon.svg disabled)
  list(APPEND _outputs ${_gs_out}/${_h}_2.png ${_gs_out}/${_h}_1.png ${_gs_out}/${_h}_3.png)
endforeach()
_rasterise(${_gs_out}/icon_x_10.png ${_art}/ui/icon_cancel.svg "")
_rasterise(${_gs_out}/hero_progressbar1.png ${_gs_art}/hero_bar_bg.svg "")
_rasterise(${_gs_out}/hero_progressbar2.png ${_gs_art}/hero_bar_fill.svg "")
list(APPEND _outputs ${_gs_out}/icon_x_10.png ${_gs_out}/hero_progressbar1.png ${_gs_out}/hero_progressbar2.png)

# Buttons with a pressed look (and a disabled one for the item slots).
foreach(_b button_box box_shop button_resurrect unitinfo_icon box_bonus_mine box_bonus_glue)
  _rasterise(${_gs_out}/${_b}.png ${_gs_art}/${_b}.svg "")
  _rasterise(${_gs_out}/${_b}_pressed.png ${_gs_art}/${_b}.svg pressed)
  _rasterise(${_gs_out}/${_b}_disabled.png ${_gs_art}/${_b}.svg disabled)
  list(APPEND _outputs ${_gs_out}/${_b}.png ${_gs_out}/${_b}_pressed.png ${_gs_out}/${_b}_disabled.png)
endforeach()
foreach(_p box_count box_tray)
  _rasterise(${_gs_out}/${_p}.png ${_gs_art}/${_p}.svg "")
  list(APPEND _outputs ${_gs_out}/${_p}.png)
endforeach()
