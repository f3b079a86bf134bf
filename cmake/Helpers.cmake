# All .cpp files directly in a folder (not in subfolders), re-globbed on every build.
function(kelvaro_folder_sources out dir)
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  set(${out} ${_src} PARENT_SCOPE)
endfunction()
