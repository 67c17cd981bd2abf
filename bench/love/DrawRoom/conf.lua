-- No window at start-up: main.lua makes one of the size it is asked for, vsync off. Only the
-- modules the drawing needs.
function love.conf(t)
  t.window = false
  t.modules.audio = false
  t.modules.sound = false
  t.modules.joystick = false
  t.modules.physics = false
  t.modules.video = false
  t.modules.touch = false
end
