# Warnings are on for our own targets; the tree builds without any.
function(tzb_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()
