# The chunk checker must catch a broken library, not only pass a good one. Each case copies the
# real assets, puts one chunk in as the whole of stage 0, runs the checker on it and expects it to
# fail naming the fault (or, for the sound chunk, to pass).
#
#   cmake -DCHECKER=<lilyhop_chunks> -DASSETS=<assets dir> -DWORK=<scratch dir> -P chunk_checker_faults.cmake

foreach(var CHECKER ASSETS WORK)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "chunk_checker_faults.cmake needs -D${var}=...")
  endif()
endforeach()

set(failures 0)

# A chunk of the pond's edge: the bank the frog starts on, then `platforms` (JSON entities),
# then the "End" marker and the root's tag as given.
function(edge_chunk out platforms end tag)
  set(${out} "{\"name\": \"Fault\", \"tag\": \"${tag}\", \"children\": [
    {\"template\": \"templates/course/bank\", \"name\": \"Bank\", \"position\": [-1.0, -3.55]},
    ${platforms}${end}]}" PARENT_SCOPE)
endfunction()

# case: name, chunk file text, the exit status expected, a regular expression the output must match
function(expect_fault name chunk expected_status expected_output)
  set(dir "${WORK}/${name}")
  file(REMOVE_RECURSE "${dir}")
  file(COPY "${ASSETS}/" DESTINATION "${dir}")
  file(WRITE "${dir}/chunks/pond/fault.json" "${chunk}")
  # The fault becomes the only chunk of stage 0: chunk 1 of every run.
  file(WRITE "${dir}/data/stages/stage0.json" "{\"type\": \"ChunkTemplate\", \"Chunks\": [\"chunks/pond/fault\"]}")
  execute_process(COMMAND "${CHECKER}" --assets "${dir}" --only fault --quick
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(all "${out}${err}")
  if(NOT status EQUAL expected_status OR NOT all MATCHES "${expected_output}")
    message(SEND_ERROR "${name}: expected exit ${expected_status} and output matching \"${expected_output}\", "
                       "got exit ${status}:\n${all}")
    math(EXPR n "${failures} + 1")
    set(failures ${n} PARENT_SCOPE)
  else()
    message(STATUS "${name}: exit ${status} as expected")
  endif()
  file(REMOVE_RECURSE "${dir}")
endfunction()

set(log "{\"template\": \"templates/course/log\", \"name\": \"Log\", \"position\": [2.6, -3.4]},")
set(stump "{\"template\": \"templates/course/stump\", \"name\": \"Stump\", \"position\": [5.1, -2.8]},")
set(lastStump "{\"template\": \"templates/course/stump\", \"name\": \"Stump\", \"position\": [7.4, -2.8]},")
set(end "{\"name\": \"End\", \"position\": [9, 0]}")

# First the same chunk without a fault: it passes, so what fails below fails for its fault.
edge_chunk(sound "${log}${stump}" "${end}" "Chunk")
expect_fault(sound_chunk "${sound}" 0 "every chunk passes")

# The second platform far out of reach: no pull gets there, and the checker says which hop.
edge_chunk(gap "${log}{\"template\": \"templates/course/stone\", \"name\": \"Far Stone\", \"position\": [8.4, -3.0]},"
           "${end}" "Chunk")
expect_fault(unreachable_platform "${gap}" 1 "cannot be passed: pond/fault: hop 2 -> 3 \\(Log at 2.6 -> Far Stone at 8.4")

# A platform so high above the one before it that the frog can only hit its side.
edge_chunk(high "${log}{\"template\": \"templates/course/logPosts\", \"name\": \"High Log\", \"position\": [4.9, 0.2]},
  ${lastStump}" "${end}" "Chunk")
expect_fault(platform_too_high "${high}" 1 "cannot be passed: pond/fault: hop 2 -> 3 \\(Log at 2.6 -> High Log")

# A wall that no arc from the log clears.
edge_chunk(walled "${log}{\"template\": \"templates/course/wallTall\", \"name\": \"Wall\", \"position\": [3.9, 1.2]},
  ${stump}" "${end}" "Chunk")
expect_fault(wall_too_high "${walled}" 1 "cannot be passed: pond/fault: hop 2 -> 3 \\(Log at 2.6 -> Stump")

# The same wall as an optional obstacle: the chunk passes as it stands, but not with the wall on,
# and the checker names the obstacle.
edge_chunk(optionalWall "${log}{\"template\": \"templates/course/wallTall\", \"name\": \"Blocker\", \"active\": false,
  \"position\": [3.9, 1.2]}, {\"name\": \"Variance\", \"components\": [{\"type\": \"Variance\", \"obstacles\": [\"Blocker\"]}]},
  ${stump}" "${end}" "Chunk")
expect_fault(optional_wall_too_high "${optionalWall}" 1
             "OK.*cannot be passed: pond/fault with Blocker: hop 2 -> 3 \\(Log at 2.6 -> Stump")

# An optional obstacle that is a platform would need its own point marker and could vanish
# under the frog: only walls may come and go.
edge_chunk(optionalPlatform "${log}{\"template\": \"templates/course/stone\", \"name\": \"Maybe Stone\", \"active\": false,
  \"position\": [4.0, -3.0]}, {\"name\": \"Variance\", \"components\": [{\"type\": \"Variance\", \"obstacles\": [\"Maybe Stone\"]}]},
  ${stump}" "${end}" "Chunk")
expect_fault(optional_platform "${optionalPlatform}" 1 "pond/fault: the optional obstacle Maybe Stone is a platform")

# A fly no landing jump flies through: a reward nobody can take.
edge_chunk(farFly "${log}${stump}{\"template\": \"templates/course/flyMarker\", \"name\": \"Far Fly\", \"position\": [4.0, 3.5]},
  " "${end}" "Chunk")
expect_fault(unreachable_fly "${farFly}" 1
             "cannot be passed: pond/fault: fly marker \"Far Fly\" at \\(4.00, 3.50\\): no jump that lands passes through it")

# The same fly where a bolder hop from the log to the stump takes it.
edge_chunk(nearFly "${log}${stump}{\"template\": \"templates/course/flyMarker\", \"name\": \"Near Fly\", \"position\": [3.9, -1.6]},
  " "${end}" "Chunk")
expect_fault(reachable_fly "${nearFly}" 0 "fly marker \"Near Fly\" at \\(3.90, -1.60\\)  caught on hop 2 -> 3")

# The spawner needs "End" to place the next chunk: the game refuses to load, naming the file.
edge_chunk(noEnd "${log}${stump}" "{\"name\": \"Finish\", \"position\": [9, 0]}" "Chunk")
expect_fault(no_end "${noEnd}" 2 "chunks/pond/fault.json.*End")

# Without the "Chunk" tag the chunk is never cleaned up behind the frog.
edge_chunk(untagged "${log}${stump}" "${end}" "Untagged")
expect_fault(no_chunk_tag "${untagged}" 2 "chunks/pond/fault.json.*Chunk")

# An "End" off the level would lift every chunk after it off the water.
edge_chunk(tilted "${log}${stump}" "{\"name\": \"End\", \"position\": [9, 0.5]}" "Chunk")
expect_fault(end_not_level "${tilted}" 1 "pond/fault: .*not level")

# A platform without its point marker would never count.
edge_chunk(unmarked "${log}{\"name\": \"Bare Box\", \"position\": [5.1, -2.8],
  \"components\": [{\"type\": \"BoxCollider\", \"size\": [1, 0.4], \"offset\": [0, -0.2]}]}," "${end}" "Chunk")
expect_fault(no_point_marker "${unmarked}" 1 "pond/fault: Bare Box has no point marker")

# The first platform of the run must be where the play scene stands the frog.
set(away "{\"name\": \"Fault\", \"tag\": \"Chunk\", \"children\": [
  {\"template\": \"templates/course/log\", \"name\": \"Log\", \"position\": [2.6, -3.4]},
  {\"template\": \"templates/course/log\", \"name\": \"Log 2\", \"position\": [5.0, -3.3]},
  ${lastStump}${end}]}")
expect_fault(start_off_the_platform "${away}" 1 "pond/fault: the play scene's frog .* does not stand on the first platform")

# Moving parts, over the water as in the pond: a raft shuttling between two end points (it
# starts at the first), a fountain's rising and falling column, a swing's seat.
set(water "{\"template\": \"templates/course/waterLine\", \"name\": \"Water\", \"position\": [5.5, -5.75, -1],
  \"set\": {\"Sprite\": {\"size\": [13.0, 2]}, \"BoxCollider\": {\"size\": [13.0, 1.7]}}},")
function(shuttle out first second)
  set(${out} "{\"name\": \"Shuttle\", \"children\": [
    {\"name\": \"First\", \"position\": [${first}]}, {\"name\": \"Second\", \"position\": [${second}]},
    {\"template\": \"templates/course/raft\", \"name\": \"Raft\", \"position\": [${first}],
     \"set\": {\"MovingPlatform\": {\"position1\": \"Shuttle/First\",
                                    \"position2\": \"Shuttle/Second\", \"speed\": 1.5}}}]}," PARENT_SCOPE)
endfunction()
set(fountain "{\"template\": \"templates/course/fountain\", \"name\": \"Fountain\", \"position\": [6.4, -3.0]},")
set(swing "{\"template\": \"templates/course/swing\", \"name\": \"Swing\", \"position\": [8.8, 0.2],
  \"set\": {\"Swing\": {\"MaxAngleDeflection\": 10}}},")
set(longEnd "{\"name\": \"End\", \"position\": [11.5, 0]}")

# The raft starts out of reach and only comes near while the frog waits: a sound chunk, and
# the wait is in its line.
shuttle(comingRaft "5.4, -3.4" "3.4, -3.4")
edge_chunk(moving "${water}${comingRaft}${fountain}${swing}" "${longEnd}" "Chunk")
expect_fault(sound_moving_chunk "${moving}" 0 "pond/fault +4 platforms.*OK.*moving parts: waits up to.*every chunk passes")

# The only landing spot sinks into the water with the frog on it.
shuttle(sinkingRaft "3.0, -3.4" "3.0, -5.9")
edge_chunk(sinking "${water}${sinkingRaft}${lastStump}" "${end}" "Chunk")
expect_fault(carried_into_the_water "${sinking}" 1
             "cannot be passed: pond/fault: hop 1 -> 2 \\(Bank at -1.0 -> Raft at 3.0\\) from x [-0-9.]+: the frog riding Raft is carried into the water")

# A wall hangs low over the raft's way: the raft passes under it, the frog riding it does not.
shuttle(walledRaft "3.0, -3.4" "6.0, -3.4")
edge_chunk(lowWall "${water}${walledRaft}{\"template\": \"templates/course/wall\", \"name\": \"Low Wall\", \"position\": [5.0, -1.3]},
  {\"template\": \"templates/course/stump\", \"name\": \"Stump\", \"position\": [8.6, -2.8]}," "${longEnd}" "Chunk")
expect_fault(carried_into_a_wall "${lowWall}" 1
             "cannot be passed: pond/fault: hop 1 -> 2 \\(Bank at -1.0 -> Raft at 3.0\\) from x [-0-9.]+: the frog riding Raft is carried into a wall")

# A raft that shuttles where no pull from the bank reaches it, at any moment of its round.
shuttle(farRaft "5.8, -3.4" "7.4, -3.4")
edge_chunk(away "${water}${farRaft}{\"template\": \"templates/course/stump\", \"name\": \"Stump\", \"position\": [9.9, -2.8]},"
           "${longEnd}" "Chunk")
expect_fault(no_release_moment_lands "${away}" 1
             "cannot be passed: pond/fault: hop 1 -> 2 \\(Bank at -1.0 -> Raft at 5.8\\) from x [-0-9.]+: no release moment within a cycle of 5.0 s lands")

# Hazards. A spider on its thread between two points of the chunk, climbing `speed` seconds and
# resting `delay` at each end.
function(spider out name x top bottom speed delay)
  set(${out} "{\"name\": \"${name} Top\", \"position\": [${x}, ${top}]},
    {\"name\": \"${name} Bottom\", \"position\": [${x}, ${bottom}]},
    {\"template\": \"templates/hazards/spider\", \"name\": \"${name}\", \"position\": [${x}, ${top}],
     \"set\": {\"SpiderScript\": {\"start\": \"${name} Top\", \"end\": \"${name} Bottom\", \"direction\": \"down\",
                                    \"speed\": ${speed}, \"delay\": ${delay}}}}," PARENT_SCOPE)
endfunction()

# A spider over the gap between the log and the stump, dropping below the stump's top and
# climbing high above it: some moment lets the frog by, and nothing reaches a waiting frog.
spider(highSpider "Spider" 3.9 0.5 -2.6 1.2 0.8)
edge_chunk(timedSpider "${log}${highSpider}${stump}${lastStump}" "${end}" "Chunk")
expect_fault(sound_spider_chunk "${timedSpider}" 0 "every chunk passes")

# Spiders bobbing on the stump's top at every moment: no landing there, whenever the frog goes.
spider(spiderLeft "Spider L" 4.8 -2.45 -2.6 0.6 0.3)
spider(spiderRight "Spider R" 5.4 -2.45 -2.6 0.6 0.3)
edge_chunk(guarded "${log}${spiderLeft}${spiderRight}${stump}${lastStump}" "${end}" "Chunk")
expect_fault(spider_on_the_only_landing "${guarded}" 1
             "cannot be passed: pond/fault: hop 2 -> 3 \\(Log at 2.6 -> Stump at 5.1\\) from x [-0-9.]+: no pull lands at any release moment within the hazards' cycle of 1.8 s")

# A spider that drops onto the log now and then: a frog that lands there and waits for its
# next pull is killed without warning.
spider(dropping "Spider" 2.6 0.5 -3.1 1.0 1.0)
edge_chunk(ambush "${log}${dropping}${stump}${lastStump}" "${end}" "Chunk")
expect_fault(waiting_frog_killed "${ambush}" 1
             "cannot be passed: pond/fault: Log at 2.6: a frog waiting there at x 2.60 is killed .* with no warning \\(a spider\\)")

# A fish hidden beside the stump whose leap, startled by a frog on the stump, comes down on it:
# nothing above the water warns the frog that waits there.
set(fish "{\"template\": \"templates/hazards/fish\", \"name\": \"Fish\", \"position\": [6.5, -5.1, 0]},")
edge_chunk(fishAmbush "${log}${fish}${stump}${lastStump}" "${end}" "Chunk")
expect_fault(waiting_frog_hit_by_a_fish "${fishAmbush}" 1
             "cannot be passed: pond/fault: Stump at 5.1: a frog waiting there at x [-0-9.]+ is killed .* with no warning \\(a fish\\)")

# A chunk built of pieces (as the castle is) is held to the limits piece by piece, each piece
# starting where the one before it ends. The pieces here are the sound chunk and a second
# stretch after it.
function(pieces_chunk out second_at second_platforms)
  set(${out} "{\"name\": \"Fault\", \"tag\": \"Chunk\", \"children\": [
    {\"name\": \"First\", \"children\": [
      {\"template\": \"templates/course/bank\", \"name\": \"Bank\", \"position\": [-1.0, -3.55]},
      ${log}${stump}${end}]},
    {\"name\": \"Second\", \"position\": [${second_at}, 0], \"children\": [${second_platforms}
      {\"name\": \"End\", \"position\": [9, 0]}]},
    {\"name\": \"End\", \"position\": [18, 0]}]}" PARENT_SCOPE)
endfunction()
set(stumpA "{\"template\": \"templates/course/stump\", \"name\": \"Stump A\", \"position\": [0.2, -2.8]},")
set(logB "{\"template\": \"templates/course/log\", \"name\": \"Log B\", \"position\": [2.7, -3.4]},")
set(stumpC "{\"template\": \"templates/course/stump\", \"name\": \"Stump C\", \"position\": [5.2, -2.8]},")
pieces_chunk(twoPieces 9 "${stumpA}${logB}${stumpC}")
expect_fault(sound_pieces "${twoPieces}" 0 "pond/fault +6 platforms.*every chunk passes")
pieces_chunk(thinPiece 9 "${stumpA}${logB}")
expect_fault(piece_with_too_few_platforms "${thinPiece}" 1 "pond/fault: .*piece Second: 2 platforms \\(a chunk has 3 to 5\\)")
pieces_chunk(apart 9.5 "${stumpA}${logB}${stumpC}")
expect_fault(pieces_that_do_not_join "${apart}" 1 "piece Second starts at 9.5.*not where the one before it ends \\(9")

# A list at a time: the broken chunk fails its own list's proof, and a list that is not on the
# road is no list at all (a ctest entry left behind by a renamed stage must not pass quietly).
foreach(stage_case "0;1;cannot be passed: pond/fault: hop 2 -> 3" "9;2;no list .9. on the road")
  list(GET stage_case 0 stage)
  list(GET stage_case 1 expected_status)
  list(GET stage_case 2 expected_output)
  set(dir "${WORK}/stage-${stage}")
  file(REMOVE_RECURSE "${dir}")
  file(COPY "${ASSETS}/" DESTINATION "${dir}")
  file(WRITE "${dir}/chunks/pond/fault.json" "${gap}")
  file(WRITE "${dir}/data/stages/stage0.json" "{\"type\": \"ChunkTemplate\", \"Chunks\": [\"chunks/pond/fault\"]}")
  execute_process(COMMAND "${CHECKER}" --assets "${dir}" --stage ${stage} --quick
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL expected_status OR NOT "${out}${err}" MATCHES "${expected_output}")
    message(SEND_ERROR "--stage ${stage}: expected exit ${expected_status} and output matching "
                       "\"${expected_output}\", got exit ${status}:\n${out}${err}")
    math(EXPR failures "${failures} + 1")
  else()
    message(STATUS "--stage ${stage}: exit ${status} as expected")
  endif()
  file(REMOVE_RECURSE "${dir}")
endforeach()

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} broken libraries passed the chunk checker")
endif()
