# -DQUORVANE_SANITIZE=address,undefined or -DQUORVANE_SANITIZE=thread applies to every target.
if(QUORVANE_SANITIZE)
  add_compile_options(-fsanitize=${QUORVANE_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${QUORVANE_SANITIZE})
endif()

# Fuzz builds instrument the whole tree for coverage; the fuzz targets add libFuzzer's main.
if(QUORVANE_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
