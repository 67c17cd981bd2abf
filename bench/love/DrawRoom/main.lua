-- bench_DrawRoom's peer: the room of sprites drawn by LOVE. N sprites of one S x S texture, at
-- the places the benchmark's room puts its instances, each drawn on its own every frame, onto a
-- window of the room's size, vsync off; a frame is clear, the sprites, present.
--
-- Arguments: sprites, sprite size, width, height. Timed as the engine is: three frames of
-- warm-up, then five repetitions of at least half a second each; it prints "frame_ns=<median
-- nanoseconds per frame>" and "frame_cpu_ns=<median CPU nanoseconds per frame, all threads>".
local REPETITIONS, MIN_SECONDS, WARM_UP_FRAMES = 5, 0.5, 3

local function texture(size)
  local data = love.image.newImageData(size, size)
  for i = 0, size * size - 1 do
    -- the engine's pixels: 0xFF000000 | (i * 2654435761 mod 2^32) >> 8, as 0xAARRGGBB
    local rgb = math.floor((i * 2654435761) % 4294967296 / 256)
    local r, g, b = math.floor(rgb / 65536) % 256, math.floor(rgb / 256) % 256, rgb % 256
    data:setPixel(i % size, math.floor(i / size), r / 255, g / 255, b / 255, 1)
  end
  local image = love.graphics.newImage(data)
  image:setFilter("nearest", "nearest")
  return image
end

function love.run()
  local args = love.arg.parseGameArguments(arg)
  local count, size = tonumber(args[1]) or 10000, tonumber(args[2]) or 16
  local width, height = tonumber(args[3]) or 640, tonumber(args[4]) or 480
  love.window.setMode(width, height, {vsync = 0})
  local image = texture(size)
  local xs, ys = {}, {}
  for i = 0, count - 1 do
    xs[i + 1] = (i * 7) % (width - size)
    ys[i + 1] = (i * 13) % (height - size)
  end
  local draw, clear, present = love.graphics.draw, love.graphics.clear, love.graphics.present
  local function frame()
    love.event.pump()
    clear(0, 0, 0, 1)
    for i = 1, count do draw(image, xs[i], ys[i]) end
    present()
  end
  for _ = 1, WARM_UP_FRAMES do frame() end
  local times, cpu = {}, {}
  for r = 1, REPETITIONS do
    local start, startCpu, frames = love.timer.getTime(), os.clock(), 0
    repeat
      frame()
      frames = frames + 1
    until love.timer.getTime() - start >= MIN_SECONDS
    times[r] = (love.timer.getTime() - start) / frames
    cpu[r] = (os.clock() - startCpu) / frames
  end
  local function median(values)
    table.sort(values)
    return values[math.floor((REPETITIONS + 1) / 2)]
  end
  print(string.format("frame_ns=%.0f", median(times) * 1e9))
  print(string.format("frame_cpu_ns=%.0f", median(cpu) * 1e9))
  return function() return 0 end
end
