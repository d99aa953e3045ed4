// The radial blur: each pixel is the mean of the picture on the way from it toward the centre
// ("_X", "_Y" in fractions of the screen), over "_Loop" steps of "_Blur" hundredths of that way.
uniform sampler2D _MainTex;
uniform float _Loop;
uniform float _X;
uniform float _Y;
uniform float _Blur;
in vec2 v_Uv;
out vec4 o_Color;

@pass Radial
void main() {
    // Four taps for each of the "_Loop" steps, so that the streaks are smooth rather than copies.
    vec2 step = (vec2(_X, _Y) - v_Uv) * _Blur * 0.01 * 0.25;
    int count = int(clamp(_Loop, 1.0, 8.0)) * 4;
    vec4 sum = vec4(0.0);
    for (int i = 0; i < 32; ++i) {
        if (i >= count) {
            break;
        }
        sum += texture(_MainTex, v_Uv + step * float(i));
    }
    o_Color = sum / float(count);
}
