# Warnings and sanitizers applied to every target of the project.
add_library(gritline_options INTERFACE)
target_compile_options(gritline_options INTERFACE -Wall -Wextra -Wno-missing-field-initializers)
if(GRITLINE_WERROR)
  target_compile_options(gritline_options INTERFACE -Werror)
endif()
if(GRITLINE_SANITIZE)
  target_compile_options(gritline_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
                                                    -fno-sanitize-recover=undefined)
  target_link_options(gritline_options INTERFACE -fsanitize=address,undefined)
endif()
