# Publishes the version after the sample's: the sample with a changed news text, which lies in a
# container, and a changed greeting, which is a loose file, signed with the same key. It goes on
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
file(COPY ${BUILT}/cdn DESTINATION ${OUTPUT})
execute_process(COMMAND ${PACKER} publish --manifest ${SAMPLE}/resources.json --keys ${KEYS} --local
    --content ${SAMPLE}/content --content AotDlls/SampleProtocol.bytes=${PROTOCOL}
    --content ${OUTPUT}/source/update --content ${BUILT}/art --content Effects/Shaders=${SHADERS}
    --content HotfixDlls/SampleGame.bytes=${GAME_UPDATE} --cdn ${OUTPUT}/cdn
    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
