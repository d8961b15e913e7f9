# The message catalogue: l10n/<code>.json become AppLocalizations and one implementation per
# language at build time. A language that lacks a key, has an extra one or changes a placeholder
# against English fails the build.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

# In the order the application declares them; the first is the fallback.
set(wimsy_languages en ar cs da de es fi fr he hi hu it ja ko ms nl no pl pt ru sk sv th tr uk zh)

set(l10n_source_dir ${CMAKE_CURRENT_LIST_DIR})
set(l10n_generator ${l10n_source_dir}/generate_localizations.py)
set(l10n_output_dir ${CMAKE_CURRENT_BINARY_DIR}/l10n_generated)
set(l10n_inputs)
set(l10n_outputs ${l10n_output_dir}/l10n/AppLocalizations.h ${l10n_output_dir}/l10n/AppLocalizations.cpp)
foreach(code ${wimsy_languages})
  list(APPEND l10n_inputs ${l10n_source_dir}/${code}.json)
  string(SUBSTRING ${code} 0 1 initial)
  string(SUBSTRING ${code} 1 -1 rest)
  string(TOUPPER ${initial} initial)
  list(APPEND l10n_outputs
    ${l10n_output_dir}/l10n/AppLocalizations${initial}${rest}.h
    ${l10n_output_dir}/l10n/AppLocalizations${initial}${rest}.cpp)
endforeach()

add_custom_command(
  OUTPUT ${l10n_outputs}
  COMMAND ${Python3_EXECUTABLE} ${l10n_generator} --source-dir ${l10n_source_dir} --output-dir ${l10n_output_dir}
          ${wimsy_languages}
  DEPENDS ${l10n_generator} ${l10n_inputs}
  COMMENT "Checking and generating the message catalogue"
  VERBATIM)
set_source_files_properties(${l10n_outputs} PROPERTIES SKIP_AUTOGEN ON)
target_sources(App PRIVATE ${l10n_outputs})
target_include_directories(App PUBLIC ${l10n_output_dir})
