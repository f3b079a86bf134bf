# Pictures of the tutorial hints: single PNG files under images/tutorial/.
# Included from content/CMakeLists.txt; uses its kelvaro_picture and _outputs.
foreach(_t bubble arrow guide)
  kelvaro_picture(kelvaropro/images/tutorial/${_t}.png tutorial/${_t})
endforeach()
