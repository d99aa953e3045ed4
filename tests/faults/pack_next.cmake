# Publishes the version after the sample's: the sample with a changed news text, which lies in a
# container, a changed greeting, which is a loose file, and a changed repair panel, which the
# launch screen loads, signed with the same key. It goes on
# from a copy of the build's CDN folder, with the key store that the build packs with, read in
# place: the key never leaves the store, and as a local publication the version counts on from the
# folder alone and the store's record of it stays as it is.
# The fault tests publish it a second time with other code in place of the game's, as GAME_UPDATE.
# Run as a script with SAMPLE (the sample's sources), BUILT (the sample's build folder), KEYS (the
# key store that the build packs with), SHADERS, OUTPUT, PACKER, and the code files PROTOCOL and
# GAME_UPDATE.
file(REMOVE_RECURSE ${OUTPUT})
file(MAKE_DIRECTORY ${OUTPUT}/source)
file(COPY ${SAMPLE}/update DESTINATION ${OUTPUT}/source)
file(APPEND ${OUTPUT}/source/update/Text/News.txt "\nAnd a second update.\n")
file(APPEND ${OUTPUT}/source/update/Text/Greeting@CN.txt "（第二次更新）")
# A darker repair panel, so that the launch screen's own resource is one that the patch replaces.
file(READ ${SAMPLE}/content/Prefab/Panel/RepairPanel.prefab panel)
string(REPLACE "\"a\": 0.65" "\"a\": 0.7" darker "${panel}")
if(darker STREQUAL panel)
    message(FATAL_ERROR "The repair panel's dimming is no longer 0.65")
endif()
file(WRITE ${OUTPUT}/source/update/Prefab/Panel/RepairPanel.prefab "${darker}")
file(COPY ${BUILT}/cdn DESTINATION ${OUTPUT})
execute_process(COMMAND ${PACKER} publish --manifest ${SAMPLE}/resources.json --keys ${KEYS} --local
    --content ${SAMPLE}/content --content AotDlls/SampleProtocol.bytes=${PROTOCOL}
    --content ${OUTPUT}/source/update --content ${BUILT}/art --content Effects/Shaders=${SHADERS}
    --content HotfixDlls/SampleGame.bytes=${GAME_UPDATE} --cdn ${OUTPUT}/cdn
    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
